// pixloom [SCRIPT]: the desktop program.
#include <QApplication>
#include <QFile>
#include <ctime>

#include "engine/program.h"
#include "generators/registry.h"
#include "shell/layout_units.h"
#include "shell/main_window.h"
#include "shell/qt_host.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pixloom"));
    using namespace pixloom;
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
