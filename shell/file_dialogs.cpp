/*
 * Sets up Qt's file dialog for an open or save question and reads the chosen path back. StartOf
 * splits the remembered path, the constructor applies folder, name and filters, accept() checks
 * the folder before the dialog may close, and Chosen() completes the extension afterwards. The
 * filters and patterns_ run in parallel: the place of the chosen filter selects its pattern, so
 * the two must keep the same order.
 */
#include "shell/file_dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace pixloom::shell {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

FileDialogStart StartOf(const std::string& path, FileDialogKind kind) {
    FileDialogStart start;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        start.folder = QDir::currentPath().toStdString();
        if (kind == FileDialogKind::Save) start.name = path;
        return start;
    }
    // For "/a.pxs" the part before the slash is empty and would resolve to the current folder, so
    // "/" is set outright. "pics/a.pxs" gives "pics", made absolute against the current folder.
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    start.folder = QDir::current().absoluteFilePath(Text(folder)).toStdString();
    if (kind == FileDialogKind::Save) start.name = path.substr(slash + 1);
    return start;
}

QString NameFilter(const std::string& description, const std::string& pattern) {
    return Text(description) + " (" + Text(pattern) + ")";
}

FileDialog::FileDialog(QWidget* parent, const FileQuestion& q, FileDialogKind kind)
    : QFileDialog(parent, Text(q.title)), patterns_(q.patterns) {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    const bool save = kind == FileDialogKind::Save;
    setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) setOption(QFileDialog::DontConfirmOverwrite);

    QStringList filters;
    // A description without a pattern of its own gets "*" and so shows every file.
    for (size_t i = 0; i < q.filters.size(); ++i)
        filters << NameFilter(q.filters[i], i < q.patterns.size() ? q.patterns[i] : "*");
    setNameFilters(filters);
    if (!filters.isEmpty()) selectNameFilter(filters.front());
    // Qt folds runs of blanks and tabs in what it shows; the list of filter types gets
    // the descriptions back exactly. Choosing one still goes by its place in the list.
    if (auto* types = findChild<QComboBox*>("fileTypeCombo"))
        for (int i = 0; i < types->count() && static_cast<size_t>(i) < q.filters.size(); ++i)
            types->setItemText(i, Text(q.filters[static_cast<size_t>(i)]));

    const FileDialogStart start = StartOf(q.start, kind);
    const QString folder = Text(start.folder);
    // A remembered folder that is gone is replaced by the current one.
    setDirectory(QFileInfo(folder).isDir() ? folder : QDir::currentPath());
    if (save && !start.name.empty()) selectFile(Text(start.name));
}

std::string FileDialog::Chosen() const {
    if (result() != QDialog::Accepted) return {};
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return {};
    QString chosen = files.front();
    // The list of filter types shows the bare descriptions: its place is the filter's.
    const auto* types = findChild<QComboBox*>("fileTypeCombo");
    // Without the combo box the filter is looked up by its text; -1 for not found is rejected by
    // the test below.
    const qsizetype filter = types ? types->currentIndex() : nameFilters().indexOf(selectedNameFilter());
    if (acceptMode() == QFileDialog::AcceptSave && filter >= 0 &&
        static_cast<size_t>(filter) < patterns_.size()) {
        const QString pattern = Text(patterns_[static_cast<size_t>(filter)]);
        if (pattern == QStringLiteral("*.PNG") || pattern == QStringLiteral("*.GIF")) {
            // "*.PNG" becomes ".png" here, so "a" turns into "a.png", "a.PNG" stays, and "a.bmp"
            // turns into "a.bmp.png".
            const QString extension = pattern.mid(1).toLower();
            if (!chosen.endsWith(extension, Qt::CaseInsensitive)) chosen += extension;
        }
    }
    return chosen.toStdString();
}

// Qt checks that an opened file exists; a file to write needs its folder.
void FileDialog::accept() {
    const QStringList files = selectedFiles();
    if (acceptMode() == QFileDialog::AcceptSave && !files.isEmpty()) {
        const QFileInfo file(files.front());
        // The name of an existing folder is let through, because QFileDialog::accept() enters that
        // folder instead of finishing.
        if (!file.isDir() && !QFileInfo(file.absolutePath()).isDir()) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1\nThe folder does not exist.\nPlease check the name.")
                                     .arg(QDir::toNativeSeparators(file.absolutePath())));
            // Leaving without the base call keeps the dialog open, so the name can be corrected.
            return;
        }
    }
    QFileDialog::accept();
}

}  // namespace pixloom::shell
