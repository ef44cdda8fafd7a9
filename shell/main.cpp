// pixloom [SCRIPT]: the desktop program.
#include <QApplication>
#include <QFile>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "engine/program.h"
#include "generators/registry.h"
#include "shell/layout_units.h"
#include "shell/main_window.h"
#include "shell/qt_host.h"

namespace {

constexpr int kExitNoDisplay = 2;

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// While the application starts, Qt ends the program with abort() when the display it
// is told to use cannot be reached: said plainly instead, with exit code 2.
QtMessageHandler qtHandler = nullptr;
void StartupQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        if (qtHandler)
            qtHandler(type, context, text);
        else
            std::cerr << qPrintable(qFormatLogMessage(type, context, text)) << std::endl;
        return;
    }
    const char* display = std::getenv("DISPLAY");
    std::cerr << "pixloom: the display" << (display && *display ? std::string(" ") + display : std::string())
              << " cannot be opened.\n";
    std::_Exit(kExitNoDisplay);
}

}  // namespace

int main(int argc, char** argv) {
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        std::cerr << "pixloom: there is no display to show the window on.\n";
        return kExitNoDisplay;
    }
    qtHandler = qInstallMessageHandler(StartupQtMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    QApplication::setApplicationName(QStringLiteral("pixloom"));
    using namespace pixloom;
    shell::UseLayoutFont();
    shell::QtHost host;
    Program p(host);
    InstallModules(p);
    shell::MainWindow window(p, host, shell::Units(), static_cast<unsigned>(std::time(nullptr)));
    window.show();
    // A script named on the command line (the desktop's "open with") runs after start-up.
    const QStringList args = QApplication::arguments();
    window.PostStartUp(args.size() > 1 ? QFile::encodeName(args.at(1)).toStdString() : std::string());
    return QApplication::exec();
}
