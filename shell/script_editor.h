// "Edit Script...": the script's name and the text editor started on it.
//
// The editor is the desktop's application for plain text, as GIO finds it from the
// user's choices (mimeapps.list) and the installed applications: the one for
// text/plain on purpose, not the one for *.pxs, which is Pixloom itself once it is
// installed. GIO starts it (finding a terminal for a terminal editor) and it is not
// waited for. Without such an application, $VISUAL (or else $EDITOR) runs in
// `x-terminal-emulator -e`, with an argument vector, never through a shell. An
// existing script is opened whatever the case of its name; one that does not exist yet
// is created empty first (an existing file is never touched), so that the editor opens
// it by its name.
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
// The script to open for the name typed: the file of that name when it exists, else
// one in its folder whose name differs from ScriptFileName only in case ("esc2.pxs"
// for ESC2.PXS), else ScriptFileName, the new script's name.
std::string ScriptToEdit(const std::string& typed);

// How the editor is started: a desktop application by its id, or else a program.
struct EditorCommand {
    QString desktopApp;  // "org.gnome.TextEditor.desktop"; empty: run program
    QString program;
    QStringList arguments;
    QString file;  // the script
};

// The desktop's application for plain text (its desktop id), or empty when none.
QString DefaultTextApplication();

// The command that opens path in the user's text editor, or nothing when none is
// found. textApp is the desktop's application for plain text; findProgram gives a
// program's full path on PATH (empty when absent); visual and editor are the values
// of $VISUAL and $EDITOR.
std::optional<EditorCommand> TextEditorCommand(const QString& path, const QString& textApp,
                                               const std::function<QString(const QString&)>& findProgram,
                                               const QString& visual, const QString& editor);

// Starts the editor without waiting for it. False, with the reason in *error, when it
// cannot be started.
bool StartEditor(const EditorCommand& command, QString* error);
using Launcher = std::function<bool(const EditorCommand&, QString* error)>;
// Replaces the launcher (tests record the command instead); returns the previous one.
Launcher SetLauncher(Launcher launcher);

// Creates the file if it is missing and starts the editor on it. False, after telling
// the user, when the file cannot be created or no editor can be started.
bool OpenInTextEditor(QWidget* parent, const std::string& path);

}  // namespace pixloom::shell
