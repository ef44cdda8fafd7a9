#include "shell/script_editor.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include "base/file_name.h"

namespace pixloom::shell {
namespace {

Launcher& CurrentLauncher() {
    static Launcher launcher = StartEditor;
    return launcher;
}

QString Quoted(const QString& path) { return "\"" + path + "\""; }

}  // namespace

bool StartEditor(const Command& command, QWidget* owner) {
    // Deliberately never deleted while it runs: destroying a QProcess ends its program,
    // and the editor must outlive this program if the user quits first.
    auto* process = new QProcess;
    process->setProgram(command.program);
    process->setArguments(command.arguments);
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    const QPointer<QWidget> parent = owner;
    const QString file = command.arguments.isEmpty() ? QString() : command.arguments.back();
    QObject::connect(process, &QProcess::finished, process,
                     [process, parent, file](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0) {
                             const QString said =
                                 QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                             QMessageBox::information(parent, "Error",
                                                      "Can't open " + Quoted(file) + " in a text editor" +
                                                          (said.isEmpty() ? QString() : ":\n" + said));
                         }
                         process->deleteLater();
                     });
    process->start();
    if (process->waitForStarted()) return true;
    delete process;
    return false;
}

std::string ScriptFileName(const std::string& path) { return WrittenFileName(path, ".PXS"); }

std::optional<Command> TextEditorCommand(const QString& path,
                                         const std::function<QString(const QString&)>& findProgram,
                                         const QString& visual, const QString& editor) {
    if (const QString opener = findProgram("xdg-open"); !opener.isEmpty()) return Command{opener, {path}};
    if (const QString gio = findProgram("gio"); !gio.isEmpty()) return Command{gio, {"open", path}};
    const QString terminal = findProgram("x-terminal-emulator");
    // The editor variable may carry options ("emacs -nw"): its words, split at blanks.
    const QStringList words = (visual.trimmed().isEmpty() ? editor : visual).split(' ', Qt::SkipEmptyParts);
    if (terminal.isEmpty() || words.isEmpty()) return std::nullopt;
    return Command{terminal, QStringList{"-e"} + words + QStringList{path}};
}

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
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            QMessageBox::information(parent, "Error", "Can't create the script file " + Quoted(file));
            return false;
        }
    }
    const std::optional<Command> command = TextEditorCommand(
        file, [](const QString& name) { return QStandardPaths::findExecutable(name); },
        qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"));
    if (!command || !CurrentLauncher()(*command, parent)) {
        QMessageBox::information(parent, "Error",
                                 "Can't start a text editor for " + Quoted(file) +
                                     ": install xdg-utils, or set VISUAL to your editor");
        return false;
    }
    return true;
}

}  // namespace pixloom::shell
