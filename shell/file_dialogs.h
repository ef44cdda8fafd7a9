// The file-open and file-save dialogs. Always Qt's own dialog, so that the filter texts
// are shown exactly as given (blanks and tabs included) while their patterns filter
// the list, and so that the existence rules hold on every desktop.
#pragma once
#include <QFileDialog>
#include <string>
#include <vector>

#include "engine/host.h"

namespace pixloom::shell {

enum class FileDialogKind { Open, Save };

// Where a dialog starts, from the remembered path: the folder is the path up to its
// last "/" ("/" itself for a file in the root), otherwise the current folder; a save
// dialog offers the part after the last "/" (the whole path without one) as the name.
struct FileDialogStart {
    std::string folder;  // absolute
    std::string name;    // empty for an open dialog
};
FileDialogStart StartOf(const std::string& path, FileDialogKind kind);

// The name filter handed to Qt for a description and its pattern: the description is
// what the user sees, the pattern in parentheses what Qt matches (and hides).
QString NameFilter(const std::string& description, const std::string& pattern);

// The dialog set up for a question: title, filters (the first one chosen), start
// folder and name. Open: the file must exist. Save: only its folder must exist; the
// dialog does not ask before replacing a file, and adds an extension only for the
// filters whose format the name alone tells ("*.PNG", "*.GIF": ".png", ".gif" unless
// the name already ends in it, in any case).
class FileDialog final : public QFileDialog {
    Q_OBJECT
public:
    FileDialog(QWidget* parent, const FileQuestion& q, FileDialogKind kind);
    // The full path chosen; empty before Okay.
    std::string Chosen() const;

    void accept() override;

private:
    std::vector<std::string> patterns_;
};

}  // namespace pixloom::shell
