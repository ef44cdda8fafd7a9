// "Edit Script...": the script's name and the text editor started on it.
//
// The editor is whatever the desktop opens a text file with: `xdg-open FILE`, or
// `gio open FILE` where xdg-open is missing. Without either, $VISUAL (or else $EDITOR)
// runs in `x-terminal-emulator -e`. Each is started with an argument vector (never
// through a shell) and not waited for; when the opener itself fails (it finds no
// editor), the user is told what it said. A script that does not exist yet is created
// empty first (an existing file is never touched), since an opener needs a file to
// find the editor for it.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace pixloom::shell {

// The name handed to the editor: the last component upper-cased, ".PXS" appended
// when it does not contain it ("test" gives "TEST.PXS").
std::string ScriptFileName(const std::string& path);

struct Command {
    QString program;
    QStringList arguments;
    bool operator==(const Command&) const = default;
};

// The command that opens path in the user's text editor, or nothing when none is
// found. findProgram gives a program's full path on PATH (empty when absent); visual
// and editor are the values of $VISUAL and $EDITOR.
std::optional<Command> TextEditorCommand(const QString& path,
                                         const std::function<QString(const QString&)>& findProgram,
                                         const QString& visual, const QString& editor);

// Starts the editor's command without waiting for it; true when it could be started.
// A command that ends with a failure later (an opener that finds no editor) is
// reported then, on owner, with what it said on its error output.
bool StartEditor(const Command& command, QWidget* owner);
using Launcher = std::function<bool(const Command&, QWidget* owner)>;
// Replaces the launcher (tests record the command instead); returns the previous one.
Launcher SetLauncher(Launcher launcher);

// Creates the file if it is missing and starts the editor on it. False, after telling
// the user, when the file cannot be created or no editor can be started.
bool OpenInTextEditor(QWidget* parent, const std::string& path);

}  // namespace pixloom::shell
