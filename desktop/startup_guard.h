// What the two desktop programs share: while their QApplication starts, Qt ends the
// program with abort() when the display it is told to use cannot be reached. A guard
// alive around that start says so plainly on stderr instead and exits with a code.
#pragma once
#include <QString>
#include <QtGlobal>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>

namespace desktop {

// True when the environment names a display (or a Qt platform) to show windows on;
// without one Qt has nowhere to open a window and would end the program.
inline bool DisplayNamed() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// Says on stderr that program finds no display to show what on, and what to do
// instead: "install: there is no display to show the setup on; run it with --unattended."
inline void SayNoDisplay(const char* program, const char* what, const char* instead) {
    std::cerr << program << ": there is no display to show the " << what << " on; " << instead << ".\n";
}

// In a Wayland session Qt asks for its Wayland plugin alone; where that plugin is not
// installed (Debian's qt6-wayland) the program would not start even with Xwayland at
// hand. Unless the user chose a platform, Wayland is tried first and X11 after it (X11
// first on GNOME, as Qt itself prefers there).
inline void PreferWaylandWithX11Fallback() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const bool waylandSession = (wayland && *wayland) || (session && std::string(session) == "wayland");
    if ((chosen && *chosen) || !waylandSession) return;
    std::string desktop;
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"})
        if (const char* v = std::getenv(name)) desktop += v;
    for (char& c : desktop) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    setenv("QT_QPA_PLATFORM", desktop.find("gnome") != std::string::npos ? "xcb;wayland" : "wayland;xcb", 0);
}

class StartupGuard {
public:
    // The sentence is "PROGRAM: the display :N cannot be opened" + HINT + ".", or, when
    // Qt could not find the platform plugin it was to use, says that.
    StartupGuard(const char* program, const char* hint, int exitCode) {
        program_ = program;
        hint_ = hint;
        exitCode_ = exitCode;
        previous_ = qInstallMessageHandler(&StartupGuard::Message);
    }
    ~StartupGuard() { Release(); }
    // The application has started: Qt's messages go where they went before.
    void Release() {
        if (active_) qInstallMessageHandler(previous_);
        active_ = false;
    }
    StartupGuard(const StartupGuard&) = delete;
    StartupGuard& operator=(const StartupGuard&) = delete;

private:
    static void Message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // Qt names a platform plugin it cannot find before it gives up; that, not the
        // display, is then what is wrong.
        static const QString kMissing = QStringLiteral("Could not find the Qt platform plugin \"");
        if (const qsizetype at = text.indexOf(kMissing); at >= 0 && missingPlugin_.isEmpty()) {
            const qsizetype start = at + kMissing.size();
            missingPlugin_ = text.mid(start, text.indexOf(QLatin1Char('"'), start) - start);
        }
        if (type != QtFatalMsg) {
            if (previous_)
                previous_(type, context, text);
            else
                std::cerr << qPrintable(qFormatLogMessage(type, context, text)) << std::endl;
            return;
        }
        if (!missingPlugin_.isEmpty()) {
            std::cerr << program_ << ": Qt's platform plugin \"" << qPrintable(missingPlugin_)
                      << "\" is not installed" << PluginHint(missingPlugin_) << hint_ << ".\n";
            std::_Exit(exitCode_);
        }
        const char* display = std::getenv("DISPLAY");
        std::cerr << program_ << ": the display"
                  << (display && *display ? std::string(" ") + display : std::string()) << " cannot be opened"
                  << hint_ << ".\n";
        std::_Exit(exitCode_);
    }

    // Where a missing plugin comes from on Debian, and the way round it.
    static std::string PluginHint(const QString& plugin) {
        if (plugin == QStringLiteral("wayland"))
            return " (Debian: the package qt6-wayland; QT_QPA_PLATFORM=xcb uses X11 instead)";
        if (plugin == QStringLiteral("xcb")) return " (Debian: the package qt6-qpa-plugins)";
        return {};
    }

    bool active_ = true;
    static inline QString missingPlugin_;
    static inline QtMessageHandler previous_ = nullptr;
    static inline const char* program_ = "";
    static inline const char* hint_ = "";
    static inline int exitCode_ = 2;
};

}  // namespace desktop
