// The Paths dialog.
#include "install/paths_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "install/controls.h"
#include "install/setup_icon.h"

namespace install {

// Shows the two directory fields and hands what they hold to the setup core. Continue passes both
// texts to the dialog's onContinue and closes as accepted only if that returns true; otherwise the
// window stays open with what was typed. Quit rejects without running the check. The PathsDialog
// is kept by reference and must outlive this window.
PathsWindow::PathsWindow(QWidget* parent, PathsDialog& dialog) : QDialog(parent), dialog_(dialog) {
    setWindowTitle(Shown(dialog.caption));
    setModal(true);
    GiveDialogFrame(this);
    setFont(DialogFont());
    const DialogUnits u = DialogUnitsOf(font());
    // Both fields are filled here, before any click can arrive, because Continue dereferences them
    // without testing. Each keeps the original bytes, so an untouched path reaches the core
    // unchanged.
    from_.emplace(Place(new QLineEdit(this), u, 43, 42, 120, 12, 101), dialog.from);
    to_.emplace(Place(new QLineEdit(this), u, 43, 61, 120, 12, 102), dialog.to);
    QPushButton* next = AddButton(this, u, QStringLiteral("Continue"), true, 17, 97, 46, 14, kIdOkay);
    QPushButton* quit = AddButton(this, u, QStringLiteral("&Quit"), false, 116, 97, 46, 14, kIdCancel);
    AddText(this, u, QStringLiteral("From:"), TextStyle::Right, 20, 44, 19, 8);
    AddText(this, u, QStringLiteral("To:"), TextStyle::Right, 20, 63, 19, 8);
    AddText(this, u,
            QStringLiteral("Enter the source and destination directories.  The default paths should be "
                           "appropriate for most systems."),
            TextStyle::Left, 43, 8, 120, 34);
    AddText(this, u, QStringLiteral("Clicking 'Quit' will exit the installer."), TextStyle::Left, 43, 81, 117,
            8);
    auto* icon = new QLabel(this);
    icon->setPixmap(SetupIcon());
    icon->move(u.X(18), u.Y(14));
    icon->resize(32, 32);  // an icon keeps its own size
    SizeAndCentre(this, u, 179, 120);
    from_->Edit()->setFocus();
    connect(next, &QPushButton::clicked, this, &PathsWindow::Continue);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void PathsWindow::Continue() {
    // The core shows its messages over this dialog and says whether it may close.
    if (dialog_.onContinue(from_->Text(), to_->Text())) accept();
}

}  // namespace install
