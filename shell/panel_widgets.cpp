/*
 * Turns the Panel's field slots, mode list and button list into Qt child controls and carries
 * changes both ways. A rebuild deletes the whole set and makes it anew, so control pointers
 * obtained earlier do not survive one. User changes reach the Panel from the edit boxes and the
 * mode box; engine changes come back through the observer calls, which avoid echoing. Keys and
 * mouse clicks for an edit box pass eventFilter first, which decides whether the box sees them.
 */
#include "shell/panel_widgets.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "shell/adjust_button.h"
#include "shell/my_button.h"

namespace pixloom::shell {
namespace {

bool IsField(const PanelSlot& s) { return s.kind == SlotKind::IntegerField || s.kind == SlotKind::RealField; }

}  // namespace

PanelWidgets::PanelWidgets(Panel& panel, const LayoutUnits& units, QWidget* parent)
    : QObject(parent), panel_(panel), units_(units), parent_(parent) {
    // The panel has one observer pointer, so this replaces whatever was registered. No control
    // exists until PanelRebuilt is called.
    panel_.observer = this;
}

PanelWidgets::~PanelWidgets() {
    // Another observer may have registered since; its registration must stay.
    if (panel_.observer == this) panel_.observer = nullptr;
}

// Null both for a slot out of range and for one that has no field; callers rely on this instead of
// checking the slot kind.
QLineEdit* PanelWidgets::Edit(int slot) const {
    return slot >= 0 && slot < Panel::kMaxSlots ? slots_[static_cast<size_t>(slot)].edit : nullptr;
}

AdjustButton* PanelWidgets::Arrow(int slot, bool up) const {
    if (slot < 0 || slot >= Panel::kMaxSlots) return nullptr;
    return up ? slots_[static_cast<size_t>(slot)].up : slots_[static_cast<size_t>(slot)].down;
}

QRect PanelWidgets::EditRect(int column, int row) const {
    // Rows are Y + 2 pixels apart while a box is 3Y high. With X = 4 and Y = 8, column 2, row 3
    // gives left 56, top 30, size 32 x 24.
    const int t = row * (units_.Y + 2);
    return QRect((column + 12) * units_.X, t, 8 * units_.X, 3 * units_.Y);
}

QRect PanelWidgets::ArrowRect(int column, int row, bool up) const {
    const int t = row * (units_.Y + 2);
    // The arrows meet at half the box's height, against its right edge (12 + 8 = 20 columns). With
    // Y = 8, row 0 and arrows 10 high, Up starts at 2 and Down at 12.
    const int top = up ? t + (3 * units_.Y) / 2 - units_.arrowHeight : t + (3 * units_.Y) / 2;
    return QRect((column + 20) * units_.X, top, units_.arrowWidth, units_.arrowHeight);
}

void PanelWidgets::DestroyAll() {
    for (SlotWidgets& s : slots_) {
        delete s.edit;
        delete s.up;
        delete s.down;
        // The entry is cleared with its controls, so Edit, Arrow and SlotOf cannot return a
        // deleted one.
        s = SlotWidgets{};
    }
    delete modeBox_;
    modeBox_ = nullptr;
    for (MyButton* b : buttons_) delete b;
    buttons_.clear();
}

void PanelWidgets::PanelRebuilt() {
    DestroyAll();
    for (int i = 0; i < panel_.FieldCount(); ++i) {
        const PanelSlot& s = panel_.Slot(i);
        // Slots without a field keep an empty entry, so an index means the same slot in the Panel
        // and in slots_.
        if (!IsField(s)) continue;
        const bool real = s.kind == SlotKind::RealField;
        SlotWidgets& w = slots_[static_cast<size_t>(i)];
        w.edit = new QLineEdit(QString::fromStdString(s.text), parent_);
        w.edit->setObjectName(QStringLiteral("edit%1").arg(kEditIdBase + i));
        w.edit->setGeometry(EditRect(s.column, s.row));
        // The menu's Paste and a dropped text would both bypass the character filter.
        w.edit->setContextMenuPolicy(Qt::NoContextMenu);
        w.edit->setAcceptDrops(false);
        w.edit->installEventFilter(this);
        // textEdited, unlike textChanged, is not emitted by setText, so a text set by
        // SlotTextChanged is not written back.
        connect(w.edit, &QLineEdit::textEdited, this,
                [this, i](const QString& text) { panel_.SetText(i, text.toStdString()); });
        const auto type = real ? AdjustButton::FieldType::Real : AdjustButton::FieldType::Integer;
        w.up = new AdjustButton(AdjustButton::Direction::Up, type, panel_, i, parent_);
        w.up->setObjectName(QStringLiteral("up%1").arg(kUpIdBase + i));
        w.up->setGeometry(ArrowRect(s.column, s.row, true));
        w.down = new AdjustButton(AdjustButton::Direction::Down, type, panel_, i, parent_);
        w.down->setObjectName(QStringLiteral("down%1").arg(kDownIdBase + i));
        w.down->setGeometry(ArrowRect(s.column, s.row, false));
        w.edit->show();
        w.up->show();
        w.down->show();
    }
    if (panel_.modeBox.present) {
        const PanelModeBox& m = panel_.modeBox;
        modeBox_ = new QComboBox(parent_);
        modeBox_->setObjectName(QStringLiteral("mode%1").arg(kModeBoxId));
        // Filled before the signal is connected: adding the first item moves the index to 0, which
        // would overwrite modeBox.selected before it is read.
        for (const std::string& item : m.items) modeBox_->addItem(QString::fromStdString(item));
        modeBox_->setCurrentIndex(m.selected);
        // The height given is the list's when dropped; the box itself is a control high.
        modeBox_->setGeometry(m.left, m.top, m.width, units_.ControlHeight());
        // A list height of 100 with a control height of 20 and Y = 8 shows 80 / 16 = 5 items. The
        // two max calls prevent a division by zero and a count below one.
        modeBox_->setMaxVisibleItems(
            std::max(1, (m.height - units_.ControlHeight()) / std::max(1, units_.Y * 2)));
        connect(modeBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0) panel_.modeBox.selected = index;
        });
        modeBox_->show();
    }
    for (const PanelButton& b : panel_.buttons) {
        auto* button = new MyButton(QString::fromStdString(b.caption), b.id, parent_);
        button->setObjectName(QStringLiteral("button%1").arg(b.id));
        button->setGeometry(b.left, b.top, b.width, b.height);
        // Queued, so the click has finished before the command runs: a command that rebuilds the
        // panel deletes this very button.
        connect(button, &MyButton::Command, this, &PanelWidgets::Command, Qt::QueuedConnection);
        button->show();
        buttons_.push_back(button);
    }
    Q_EMIT LabelsChanged();
}

void PanelWidgets::ModeChanged() {
    if (!modeBox_) return;
    const QSignalBlocker quiet(modeBox_);
    modeBox_->setCurrentIndex(panel_.modeBox.selected);
}

void PanelWidgets::SlotTextChanged(int slot) {
    QLineEdit* edit = Edit(slot);
    if (!edit) return;
    const QString text = QString::fromStdString(panel_.Text(slot));
    // Setting an equal text would still move the cursor to the end, disturbing someone typing in
    // the middle.
    if (edit->text() != text) edit->setText(text);
}

int PanelWidgets::SlotOf(const QObject* edit) const {
    for (int i = 0; i < Panel::kMaxSlots; ++i)
        if (slots_[static_cast<size_t>(i)].edit == edit) return i;
    return -1;
}

void PanelWidgets::FocusNextField(int slot) {
    const int n = panel_.FieldCount();
    // Wraps round and ends at the slot itself: with 4 slots, from 2 it tries 3, 0, 1, 2. With no
    // slots the loop, and so the modulo, never runs.
    for (int k = 1; k <= n; ++k) {
        const int next = (slot + k) % n;
        if (QLineEdit* e = Edit(next)) {
            e->setFocus(Qt::TabFocusReason);  // selects its text
            return;
        }
    }
}

// A pasted text goes in as if typed: each character the keyboard filter would let
// through, the others dropped (Tab and Enter too: a paste never moves the focus).
void PanelWidgets::PasteFiltered(QLineEdit* edit, int slot, const QString& text) {
    const bool real = panel_.Slot(slot).kind == SlotKind::RealField;
    // Each character is tested against the box as the previous ones left it. Into an empty box,
    // "-1.5a" becomes "-1.5" for a real field and "15" for an integer one.
    for (const QChar c : text)
        if (TypedCharacterPasses(edit, real, c)) edit->insert(QString(c));
    panel_.SetText(slot, edit->text().toStdString());
}

bool PanelWidgets::TypedCharacterPasses(const QLineEdit* edit, bool real, QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
    if (real && c == QLatin1Char('.')) return true;
    // A typed character replaces the selection, so its start counts: with all of "12.5" selected
    // the cursor may be at 4, yet the minus lands at 0.
    if (real && c == QLatin1Char('-'))
        return (edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition()) == 0;
    return false;
}

// The keyboard filter of the edit boxes: digits and Backspace; for real fields also
// "." anywhere and "-" at the start; Tab and Enter go to the next field. Pasting, by
// the keys or by the middle button, passes the same filter.
bool PanelWidgets::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const int slot = SlotOf(watched);
    if (slot < 0) return false;
    // The cast holds because SlotOf matched the object to one of the edit boxes.
    auto* edit = static_cast<QLineEdit*>(watched);
    if (type != QEvent::KeyPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton) return false;
        // The box would paste the selection on the release: it is pasted here instead.
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (type == QEvent::MouseButtonRelease && clipboard->supportsSelection() && !edit->isReadOnly()) {
            // The text goes in where the button is released; without the selection cleared, the
            // first insert would replace it.
            edit->deselect();
            edit->setCursorPosition(edit->cursorPositionAt(mouse->position().toPoint()));
            PasteFiltered(edit, slot, clipboard->text(QClipboard::Selection));
        }
        // The middle button's press and double click are swallowed too, so the box never handles
        // part of the gesture.
        return true;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste)) {
        PasteFiltered(edit, slot, QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        return true;
    }
    const bool real = panel_.Slot(slot).kind == SlotKind::RealField;
    switch (key->key()) {
    // Shift+Tab also moves forward. Returning true keeps Qt's own focus chain from acting as well.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter: FocusNextField(slot); return true;
    // Let through before the text test, since Backspace carries a control character that the
    // filter would refuse.
    case Qt::Key_Backspace: return false;
    default: break;
    }
    const QString text = key->text();
    // Keys without a character (arrows, Home, End, Delete) are the box's own.
    if (text.isEmpty() || key->key() == Qt::Key_Delete) return false;
    if (text.size() != 1) return true;
    // True means swallowed, hence the negation: a character that passes goes on to the box, which
    // inserts it and emits textEdited.
    return !TypedCharacterPasses(edit, real, text.at(0));
}

}  // namespace pixloom::shell
