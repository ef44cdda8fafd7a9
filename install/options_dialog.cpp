// The Options dialog.
#include "install/options_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include "install/controls.h"
#include "install/core/script.h"
#include "install/shown_text.h"

namespace install {

namespace {
// The layout's dialog size is the outer size of the window, frame and caption included;
// the inside is this much smaller (the template's 183 of 187 across, and the caption
// and frames of the system it was laid out for down).
constexpr int kFrameWidth = 4;
constexpr int kFrameHeight = 14;
}  // namespace

OptionsWindow::OptionsWindow(QWidget* parent, const OptionsDialog& dialog, std::vector<uint8_t>& flags)
    : QDialog(parent) {
    setWindowTitle(Shown(dialog.caption));
    setModal(true);
    GiveDialogFrame(this);
    setFont(DialogFont());
    const DialogUnits u = DialogUnitsOf(font());
    const size_t n = std::min(dialog.texts.size(), static_cast<size_t>(kMaxOptions));
    for (int id = 101; id <= 110; ++id) {
        const size_t i = static_cast<size_t>(id - 101);
        auto* box = Place(new QCheckBox(this), u, 12, 20 + 16 * (id - 101), 158, 12, id);
        if (i >= n) {
            box->hide();
            box->setEnabled(false);
            continue;
        }
        box->setText(Shown(dialog.texts[i]));
        box->setChecked(i < flags.size() && flags[i] != 0);
        connect(box, &QCheckBox::clicked, this, [&flags, box, i] {
            if (i >= flags.size()) return;
            flags[i] = static_cast<uint8_t>(1 - flags[i]);
            box->setChecked(flags[i] != 0);
        });
    }
    const OptionsLayout& l = dialog.layout;
    QPushButton* next = AddButton(this, u, QStringLiteral("Continue"), true, 8, l.buttonsY, 48, 14, kIdOkay);
    QPushButton* abort =
        AddButton(this, u, QStringLiteral("Abort"), false, 126, l.buttonsY, 48, 14, kIdCancel);
    auto* group =
        Place(new QGroupBox(QStringLiteral("Install Options"), this), u, 8, 6, 166, l.groupBoxHeight, 111);
    group->lower();  // behind the check boxes it frames
    SizeAndCentre(this, u, 187 - kFrameWidth, l.dialogHeight - kFrameHeight);
    connect(next, &QPushButton::clicked, this, &QDialog::accept);
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace install
