// pixloom: the desktop program.
#include <QApplication>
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
    window.PostStartUp();
    return QApplication::exec();
}
