/*
 * Wraps each dialog of the shell in a plain function that runs it modally and hands back its
 * answer. A cancelled question gives an empty optional, or false from EditScript, so callers need
 * not know the dialog classes. Both file questions pass through AskFile, and EditScript builds on
 * the save question.
 */
#include "shell/dialogs.h"

#include <QGridLayout>
#include <QMessageBox>

#include "shell/file_dialogs.h"
#include "shell/help_viewer.h"
#include "shell/question_dialogs.h"
#include "shell/script_editor.h"

namespace pixloom::shell {

std::optional<std::string> AskSetToLoad(QWidget* parent, const std::vector<std::string>& names) {
    // With no sets to choose from, no dialog appears and the caller sees the same result as a
    // cancel.
    if (names.empty()) return std::nullopt;
    ChooseSetDialog dialog(parent, names);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
}

std::optional<std::string> AskSetToSave(QWidget* parent, const std::vector<std::string>& names) {
    SaveSetDialog dialog(parent, names);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
}

// The sizes come back as the dialog's texts, so turning them into numbers is left to the caller.
std::optional<SizeTexts> AskImageAttributes(QWidget* parent, int width, int height) {
    ImageAttributesDialog dialog(parent, width, height);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return SizeTexts{dialog.WidthText(), dialog.HeightText()};
}

std::optional<int> AskNumber(QWidget* parent, std::string_view title, std::string_view prompt, int value) {
    ValueInputDialog dialog(parent, title, prompt, value);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Value();
}

namespace {

// An accepted dialog with an empty path counts as a cancel, so a path returned from here is never
// empty.
std::optional<std::string> AskFile(QWidget* parent, const FileQuestion& q, FileDialogKind kind) {
    FileDialog dialog(parent, q, kind);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::string chosen = dialog.Chosen();
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

}  // namespace

std::optional<std::string> AskOpenFile(QWidget* parent, const FileQuestion& q) {
    return AskFile(parent, q, FileDialogKind::Open);
}

std::optional<std::string> AskSaveFile(QWidget* parent, const FileQuestion& q) {
    return AskFile(parent, q, FileDialogKind::Save);
}

void ShowAbout(QWidget* parent) {
    QMessageBox box(QMessageBox::Information, "Pixloom 1.0", "Pixloom v1.0", QMessageBox::Ok, parent);
    // Wide enough for the window manager to show the caption whole beside its buttons.
    const int wide = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 12 * box.fontMetrics().height();
    // QMessageBox sizes itself from its grid layout, so an empty row spanning all columns sets the
    // least width. The layout takes ownership of the spacer; without a grid, the box keeps its
    // usual size.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wide, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    box.exec();
}

void ShowHelp(QWidget* parent) { HelpViewer::Show(parent); }

// The path is both the starting point of the question and the result. A cancel leaves it
// unchanged, and true means only that the editor was asked to open it.
bool EditScript(QWidget* parent, std::string& scriptPath) {
    const FileQuestion q{"Edit Pixloom Script", {"Pixloom Scripts\t*.pxs"}, {"*.pxs"}, scriptPath};
    const std::optional<std::string> chosen = AskSaveFile(parent, q);
    if (!chosen) return false;
    scriptPath = ScriptToEdit(*chosen);
    OpenInTextEditor(parent, scriptPath);
    return true;
}

}  // namespace pixloom::shell
