// The Disk Request dialog.
#include "install/disk_dialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "install/controls.h"

namespace install {

// Builds a modal prompt for a path: the font is set before the units are taken from it, the
// controls are placed in those units, and Okay accepts the dialog.
DiskWindow::DiskWindow(QWidget* parent, const DiskRequest& request, const std::string& sourceDir)
    : QDialog(parent) {
    setWindowTitle(Shown(request.caption));
    setModal(true);
    GiveDialogFrame(this);
    setFont(DialogFont());
    const DialogUnits u = DialogUnitsOf(font());
    Place(new QGroupBox(Shown(request.groupText), this), u, 10, 8, 155, 38, 101);
    QPushButton* okay = AddButton(this, u, QStringLiteral("Okay"), true, 65, 56, 42, 14, kIdOkay);
    // The field is a sibling of the group box, not its child; created after it, it stacks on top.
    path_.emplace(Place(new QLineEdit(this), u, 43, 27, 111, 12, 103), sourceDir);
    AddText(this, u, QStringLiteral("Path:"), TextStyle::Right, 20, 29, 18, 8);
    SizeAndCentre(this, u, 173, 78);
    path_->Edit()->setFocus();
    connect(okay, &QPushButton::clicked, this, &QDialog::accept);
}

std::string DiskWindow::Path() const { return path_->Text(); }

}  // namespace install
