// A desktop program for a window test: the Qt host, a fresh Program with the 27
// modules and a private settings file, and the main window, with the dialogs replaced
// by recorders that answer from queues.
#pragma once
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/program.h"
#include "generators/registry.h"
#include "shell/layout_units.h"
#include "shell/main_window.h"
#include "shell/qt_host.h"

namespace pixloom::shell::test {

struct ShellFixture {
    // startUp: run the start-up request (About box, "Last" function) as the program does.
    // settings: the settings file (a fresh one in the fixture's folder when empty).
    explicit ShellFixture(bool startUp = true, const std::string& settings = {}) {
        host.dialogs.showAbout = [this](QWidget*) { ++abouts; };
        host.dialogs.showHelp = [this](QWidget*) { ++helps; };
        host.dialogs.showMessage = [this](QWidget*, std::string_view text, std::string_view caption,
                                          MessageButtons, MessageIcon) {
            messages.push_back(std::string(caption) + ": " + std::string(text));
            return MessageAnswer::Ok;
        };
        host.dialogs.askNumber = [this](QWidget*, std::string_view title, std::string_view, int) {
            numberTitles.push_back(std::string(title));
            std::optional<int> a;
            if (!numbers.empty()) {
                a = numbers.front();
                numbers.pop_front();
            }
            return a;
        };
        host.dialogs.askOpenFile = [this](QWidget*, const FileQuestion& q) {
            fileTitles.push_back(q.title);
            std::optional<std::string> a;
            if (!files.empty()) {
                a = files.front();
                files.pop_front();
            }
            return a;
        };
        host.dialogs.askSaveFile = host.dialogs.askOpenFile;
        program = std::make_unique<Program>(host);
        program->settingsPath = settings.empty() ? Path("pixloom.ini") : settings;
        InstallModules(*program);
        window = std::make_unique<MainWindow>(*program, host, Units(), 1u);
        window->show();
        if (startUp) window->StartUpRequest();
    }
    ~ShellFixture() {
        if (window) window->close();
        window.reset();
        program.reset();
    }

    std::string Path(const std::string& name) const { return (dir.path() + "/").toStdString() + name; }
    Program& p() { return *program; }
    MainWindow& w() { return *window; }

    QTemporaryDir dir;
    QtHost host;
    std::unique_ptr<Program> program;
    std::unique_ptr<MainWindow> window;
    int abouts = 0, helps = 0;
    std::vector<std::string> messages, numberTitles, fileTitles;
    std::deque<std::optional<int>> numbers;
    std::deque<std::optional<std::string>> files;
};

}  // namespace pixloom::shell::test
