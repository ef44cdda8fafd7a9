/*
 * Settles which script file a typed name means and starts a text editor on it. OpenInTextEditor
 * makes the path absolute, creates a missing file, lets TextEditorCommand choose between the
 * desktop's text application and a terminal editor, and passes the choice to the current launcher.
 * That launcher is one replaceable function shared by the whole process, StartEditor unless
 * SetLauncher has changed it. Failures come back as a text that is shown in a message box.
 */
#include "shell/script_editor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

// GIO after Qt: the shell builds without Qt's keywords, which GIO's headers use as names.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "base/file_name.h"

namespace pixloom::shell {
namespace {

// Pixloom's own desktop entry: it runs scripts, it does not edit them.
constexpr const char* kOwnApplication = "org.pixloom.Pixloom.desktop";

// Returned by reference so that SetLauncher can replace it in place. Nothing here locks it.
Launcher& CurrentLauncher() {
    static Launcher launcher = StartEditor;
    return launcher;
}

QString Quoted(const QString& path) { return "\"" + path + "\""; }

bool LaunchDesktopApplication(const QString& id, const QString& file, QString* error) {
    GDesktopAppInfo* app = g_desktop_app_info_new(id.toUtf8().constData());
    if (!app) {
        *error = "the application " + id + " is not installed";
        return false;
    }
    GFile* script = g_file_new_for_path(QFile::encodeName(file).constData());
    // A one-element list on the stack: the launch only reads it, so it must not be freed with
    // g_list_free.
    GList files{script, nullptr, nullptr};
    GError* failure = nullptr;
    const bool started = g_app_info_launch(reinterpret_cast<GAppInfo*>(app), &files, nullptr, &failure);
    // The error may be unset even on failure, hence the general text.
    if (!started) *error = failure ? QString::fromUtf8(failure->message) : QString("it could not be started");
    if (failure) g_error_free(failure);
    g_object_unref(script);
    g_object_unref(app);
    return started;
}

}  // namespace

std::string ScriptFileName(const std::string& path) { return WrittenFileName(path, ".PXS"); }

// Tries the name as typed, then the upper-cased name, then a match in any case, so an exact hit
// wins over a similar one.
std::string ScriptToEdit(const std::string& typed) {
    const QString given = QString::fromStdString(typed);
    if (QFileInfo(given).isFile()) return typed;
    const QFileInfo named(QString::fromStdString(ScriptFileName(typed)));
    if (named.isFile()) return named.filePath().toStdString();
    const QDir folder = named.dir();
    // Sorted by name, so if both "Esc2.pxs" and "esc2.pxs" could match, the choice does not depend
    // on the order of the directory.
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& file : files)
        if (file.compare(named.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(file).toStdString();
    return named.filePath().toStdString();
}

QString DefaultTextApplication() {
    GAppInfo* app = g_app_info_get_default_for_type("text/plain", FALSE);
    if (!app) return {};
    const char* id = g_app_info_get_id(app);
    // The id belongs to app and may be null; it is copied before app is released.
    const QString out = id ? QString::fromUtf8(id) : QString();
    g_object_unref(app);
    return out;
}

std::optional<EditorCommand> TextEditorCommand(const QString& path, const QString& textApp,
                                               const std::function<QString(const QString&)>& findProgram,
                                               const QString& visual, const QString& editor) {
    // Pixloom itself as the text application would open the script in this program again, so it
    // counts as none.
    if (!textApp.isEmpty() && textApp != kOwnApplication) return EditorCommand{textApp, {}, {}, path};
    const QString terminal = findProgram("x-terminal-emulator");
    // The editor variable may carry options ("emacs -nw"): its words, split at blanks.
    const QStringList words = (visual.trimmed().isEmpty() ? editor : visual).split(' ', Qt::SkipEmptyParts);
    if (terminal.isEmpty() || words.isEmpty()) return std::nullopt;
    // With VISUAL blank and EDITOR "emacs -nw" the arguments are -e, emacs, -nw and the path. The
    // path stays one argument even if it contains blanks.
    return EditorCommand{{}, terminal, QStringList{"-e"} + words + QStringList{path}, path};
}

bool StartEditor(const EditorCommand& command, QString* error) {
    if (!command.desktopApp.isEmpty())
        return LaunchDesktopApplication(command.desktopApp, command.file, error);
    if (QProcess::startDetached(command.program, command.arguments)) return true;
    *error = command.program + " could not be started";
    return false;
}

// The previous launcher is returned so that a caller can put it back afterwards.
Launcher SetLauncher(Launcher launcher) {
    Launcher previous = std::move(CurrentLauncher());
    CurrentLauncher() = std::move(launcher);
    return previous;
}

bool OpenInTextEditor(QWidget* parent, const std::string& path) {
    // Absolute, so that no program can take the name for one of its options.
    const QString file = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    if (!QFileInfo::exists(file)) {
        QFile created(file);
        // NewOnly makes the open fail if the file has appeared since the check, so its contents
        // are never truncated. The file is closed at the end of this block, before an editor
        // starts.
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            QMessageBox::information(parent, "Error", "Can't create the script file " + Quoted(file));
            return false;
        }
    }
    const std::optional<EditorCommand> command = TextEditorCommand(
        file, DefaultTextApplication(),
        [](const QString& name) { return QStandardPaths::findExecutable(name); },
        qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"));
    // This text stands when no command was found; a launcher that fails puts its own reason in its
    // place.
    QString error = "no text editor was found (set VISUAL to your editor)";
    if (!command || !CurrentLauncher()(*command, &error)) {
        QMessageBox::information(parent, "Error",
                                 "Can't open " + Quoted(file) + " in a text editor: " + error);
        return false;
    }
    return true;
}

}  // namespace pixloom::shell
