// pixloom [SCRIPT]: the desktop program.
#include <QApplication>
#include <QFile>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "desktop/startup_guard.h"
#include "program/program.h"
#include "generators/registry.h"
#include "shell/layout_units.h"
#include "shell/main_window.h"
#include "shell/qt_host.h"

namespace {

constexpr int kExitNoDisplay = 2;

}  // namespace

int main(int argc, char** argv) {
    if (!desktop::DisplayNamed()) {
        std::cerr << "pixloom: there is no display to show the window on.\n";
        return kExitNoDisplay;
    }
    desktop::StartupGuard guard("pixloom", "", kExitNoDisplay);
    QApplication app(argc, argv);
    guard.Release();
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
