// The engine's headers come first: Qt's `slots` keyword macro would clash with them.
#include "program/program.h"
#include "program/palette_commands.h"
#include "program/palette_file.h"
#include "program/program_palette.h"
#include "shell/palette_window.h"

#include <QAbstractSlider>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>

#include "shell/dialogs.h"
#include "shell/message_owner.h"
#include "shell/window_placement.h"

namespace pixloom::shell {
namespace {

// The cursor of an armed Copy, Swap or Spread: cross hairs in a ring, black on a white
// halo so it shows over dark and light swatches alike; the hot spot is the centre.
QCursor PickTargetCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Drawn twice with the same shapes: first three pixels wide in white, then one pixel wide in
    // black, which leaves a white pixel on either side. The lines stop at 11 and 19, so the centre
    // point at 15 stands free.
    const auto strokes = [&painter] {
        painter.drawEllipse(QPoint(15, 15), 8, 8);
        painter.drawLine(15, 2, 15, 11);
        painter.drawLine(15, 19, 15, 28);
        painter.drawLine(2, 15, 11, 15);
        painter.drawLine(19, 15, 28, 15);
        painter.drawPoint(15, 15);
    };
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3));
    strokes();
    painter.setPen(QPen(Qt::black, 1));
    strokes();
    // The painter must let go of the pixmap before it is copied into the cursor.
    painter.end();
    return QCursor(pixmap, 15, 15);
}

const char* const kComponentNames[3] = {"Red", "Green", "Blue"};

// Translates Qt's slider actions into the engine's events. For an action without a counterpart
// known becomes false, and the returned value must then be ignored.
SliderEvent EventOf(int action, bool& known) {
    known = true;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SliderEvent::LineLeft;
    case QAbstractSlider::SliderSingleStepAdd: return SliderEvent::LineRight;
    case QAbstractSlider::SliderPageStepSub: return SliderEvent::PageLeft;
    case QAbstractSlider::SliderPageStepAdd: return SliderEvent::PageRight;
    case QAbstractSlider::SliderToMinimum: return SliderEvent::LeftEnd;
    case QAbstractSlider::SliderToMaximum: return SliderEvent::RightEnd;
    case QAbstractSlider::SliderMove: return SliderEvent::Thumb;
    default: known = false; return SliderEvent::Thumb;
    }
}

// Keys not listed, Up and Down among them, give SliderNoAction, and eventFilter leaves them to the
// slider itself.
int KeyAction(int key) {
    switch (key) {
    case Qt::Key_Left: return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right: return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp: return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown: return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home: return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End: return QAbstractSlider::SliderToMaximum;
    default: return QAbstractSlider::SliderNoAction;
    }
}

// The events withheld from the editor while work runs. Painting, moving and closing are not among
// them, so the window still redraws and can be closed from its frame.
bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

FileQuestion PaletteQuestion(const Program& p, const char* title) {
    return PaletteFileQuestion(title, p.PalettePath);
}

}  // namespace

// Half the font's height, rounded down: a height of 17 gives 8. The vertical layout is built on
// this unit, so it grows with the font.
int PaletteLayoutUnit(const QFont& font) { return QFontMetrics(font).height() / 2; }

PaletteWindow::PaletteWindow(Program& program, QWidget* owner, std::function<void()> paletteChanged)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      p_(program),
      paletteChanged_(std::move(paletteChanged)),
      askOpen_(AskOpenFile),
      askSave_(AskSaveFile),
      pickCursor_(PickTargetCursor()) {
    setWindowTitle("Custom Palette");
    // Needed first: both the window's height and the controls are measured in v_. With v_ = 8 the
    // window is 250 high and the lowest buttons end at 80 + 136 + 24 = 240.
    v_ = PaletteLayoutUnit(font());
    setFixedSize(640, 16 * v_ + 122);
    BuildControls();
    installEventFilter(this);
    // Comes after BuildControls because it reaches only children that exist by now; a control
    // added later would still take input while the editor is busy.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

PaletteWindow::~PaletteWindow() = default;

QPushButton* PaletteWindow::AddButton(const char* text, int command, int x, int y, int width) {
    auto* button = new QPushButton(text, this);
    button->setGeometry(x, y, width, 3 * v_);
    // The buttons have a cursor of their own, so the window's cross hairs for an armed operation
    // do not show over them.
    button->setCursor(Qt::ArrowCursor);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, command] { Command(command); });
    return button;
}

void PaletteWindow::BuildControls() {
    const int v = v_;
    AddButton("Copy", kPaletteCopy, 10, 136, 100);
    AddButton("Swap", kPaletteSwap, 120, 136, 100);
    AddButton("Spread", kPaletteSpread, 230, 136, 100);
    for (int c = 0; c < 3; ++c) {
        // Each colour takes a block of 6 * v: with v = 8 the blocks start at 0, 48 and 96, the
        // value field 10 below the start and the slider 37 below it.
        const int top = 6 * v * c;
        auto* label = new QLabel(kComponentNames[c], this);
        label->setGeometry(426, v / 2 + top + 10, 60, 2 * v);
        auto* edit = new QLineEdit("0", this);
        edit->setObjectName(QString(kComponentNames[c]) + "Edit");
        edit->setGeometry(486, top + 10, 60, 3 * v);
        edit->setReadOnly(true);  // it only shows the slider's value
        edits_[static_cast<size_t>(c)] = edit;
        auto* slider = new QScrollBar(Qt::Horizontal, this);
        slider->setObjectName(QString(kComponentNames[c]) + "Slider");
        slider->setGeometry(426, top + 3 * v + 13, 200, 2 * v);
        slider->setRange(0, 255);
        slider->setSingleStep(1);
        slider->setPageStep(16);
        slider->setCursor(Qt::ArrowCursor);
        // A click gives it the keyboard, as a scroll bar control takes it: its arrows,
        // page keys, Home and End are then events of the table below.
        slider->setFocusPolicy(Qt::ClickFocus);
        // Its menu would set the value without an event of the table.
        slider->setContextMenuPolicy(Qt::NoContextMenu);
        // Qt sends this signal before the bar takes over the new value, which gives SliderAction
        // the chance to replace it.
        connect(slider, &QAbstractSlider::actionTriggered, this,
                [this, c](int action) { SliderAction(c, action); });
        sliders_[static_cast<size_t>(c)] = slider;
    }
    AddButton("Contr. +", kPaletteContrastUp, 10, 6 * v + 136, 100);
    AddButton("Contr. -", kPaletteContrastDown, 120, 6 * v + 136, 100);
    AddButton("Reverse", kPaletteReverse, 230, 6 * v + 136, 100);
    AddButton("Invert", kPaletteInvert, 340, 6 * v + 136, 100);
    AddButton("Okay", kPaletteOkay, 10, 10 * v + 136, 100);
    AddButton("Cancel", kPaletteCancel, 340, 10 * v + 136, 100);
    AddButton("Load Palette", kPaletteLoad, 480, 6 * v + 136, 120);
    AddButton("Save Palette", kPaletteSave, 480, 10 * v + 136, 120);
}

void PaletteWindow::Open() {
    // An editor already open is only brought to the front; its editing state, with the selected
    // entry and an armed operation, is not started afresh.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    BeginPaletteEditing(p_, editor_);
    // The controls show editor_, which has just been set up again, so they are brought in line
    // before the window appears.
    ShowSliders();
    ShowArmed();
    PlaceWindow(*this, lastPosition_, FrameOf(this, parentWidget()));
    show();
    activateWindow();
}

// Called from outside after the main window has given its views the new colours, so
// paletteChanged_ is not called back from here.
void PaletteWindow::PaletteChanged() { update(); }

// Also set for a generation, not just for cycling: the main window calls it with true when work
// starts and with false from WorkEnded.
void PaletteWindow::SetCyclingActive(bool active) { cycling_ = active; }

void PaletteWindow::SetFileDialogs(FileDialog open, FileDialog save) {
    askOpen_ = std::move(open);
    askSave_ = std::move(save);
}

bool PaletteWindow::Busy() const { return cycling_ || p_.palette.CyclingActive || p_.settings.Generating; }

// The operations work on the program's palette directly, and each is followed by Changed to show
// the result. Copy, Swap and Spread only arm an operation here; a later click on a swatch carries
// it out.
void PaletteWindow::Command(int command) {
    switch (command) {
    case kPaletteOkay:
    case kPaletteCancel: close(); break;
    case kPaletteCopy: ArmPaletteOp(editor_, PaletteOp::Copy); break;
    case kPaletteSwap: ArmPaletteOp(editor_, PaletteOp::Swap); break;
    case kPaletteSpread: ArmPaletteOp(editor_, PaletteOp::Spread); break;
    case kPaletteContrastUp:
        AdjustContrast(p_, kContrastUp);
        Changed();
        break;
    case kPaletteContrastDown:
        AdjustContrast(p_, kContrastDown);
        Changed();
        break;
    case kPaletteReverse:
        ReversePalette(p_);
        Changed();
        break;
    case kPaletteInvert:
        InvertPalette(p_);
        Changed();
        break;
    case kPaletteLoad: LoadPalette(); break;
    case kPaletteSave: SavePalette(); break;
    default: break;
    }
    // Run after every command, so the cursor follows whatever the command did to the armed
    // operation.
    ShowArmed();
}

void PaletteWindow::LoadPalette() {
    const std::optional<std::string> path = askOpen_(this, PaletteQuestion(p_, "Load Palette"));
    // A cancelled dialog leaves both the palette and the remembered path as they were.
    if (!path) return;
    p_.PalettePath = *path;
    // Made after the file dialog has closed and alive to the end of the function, so messages
    // during loading stand over the editor; its destructor restores the previous owner.
    const MessageOwner over(this);
    LoadPaletteFile(p_, p_.PalettePath);
    Changed();
}

void PaletteWindow::SavePalette() {
    const std::optional<std::string> path = askSave_(this, PaletteQuestion(p_, "Save Palette"));
    if (!path) return;
    // Remembered before the file is written, so the next file question starts from this path.
    // Saving leaves the palette alone, hence no Changed.
    p_.PalettePath = *path;
    const MessageOwner over(this);  // "already exists. Overwrite?" over the editor
    SavePaletteFile(p_, p_.PalettePath);
}

void PaletteWindow::SliderAction(int component, int action) {
    bool known = false;
    const SliderEvent event = EventOf(action, known);
    if (!known) return;
    QScrollBar* slider = sliders_[static_cast<size_t>(component)];
    // The slider's position already includes the action, but its value does not yet. MoveSlider
    // decides the new value, keeps it in editor_.SliderRGB and returns whether the palette was
    // written; without that, no swatch or view needs a repaint.
    const bool written = MoveSlider(p_, editor_, component, event, slider->sliderPosition());
    // The bar applies the action itself once this returns: make it land on our value.
    slider->setSliderPosition(editor_.SliderRGB[static_cast<size_t>(component)]);
    ShowSliders();
    if (written) Changed();
}

void PaletteWindow::ShowSliders() {
    for (size_t c = 0; c < 3; ++c) {
        const int s = editor_.SliderRGB[c];
        // A slider being dragged is left alone so that the thumb does not jump under the pointer;
        // the number beside it is updated all the same. setValue does not trigger an action, so
        // this does not lead back into SliderAction.
        if (!sliders_[c]->isSliderDown()) sliders_[c]->setValue(s);
        edits_[c]->setText(QString::number(s));
    }
}

void PaletteWindow::ShowArmed() {
    setCursor(editor_.PendingPaletteOp == PaletteOp::None ? QCursor(Qt::ArrowCursor) : pickCursor_);
}

void PaletteWindow::Changed() {
    update();
    // The callback may be empty; the editor then repaints only itself.
    if (paletteChanged_) paletteChanged_();
}

void PaletteWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int n = UsableEntries(p_);
    for (int i = 0; i < n; ++i) {
        const PaletteEntry e = p_.palette.table[static_cast<size_t>(i)];
        const SwatchCorner at = SwatchPosition(i);
        // The window's ground is white, so the selected swatch stands out by having no black
        // outline.
        painter.setPen(QPen(i == editor_.SelectedEntry ? Qt::white : Qt::black, 1));
        painter.setBrush(QColor(e.red, e.green, e.blue));
        // A one-pixel outline around the 14-pixel square, its fill inside.
        painter.drawRect(at.x, at.y, kSwatchPitch - 1, kSwatchPitch - 1);
    }
}

void PaletteWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const int index = SwatchIndexAt(at.x(), at.y());
    // A negative index means the click hit no swatch; the selection and an armed operation stay as
    // they are.
    if (index < 0) return;
    const SwatchClick click = ClickSwatch(p_, editor_, index);
    if (click == SwatchClick::Ignored) return;
    ShowSliders();
    ShowArmed();
    if (click == SwatchClick::Applied) {
        // An applied operation altered the palette, so the other views must repaint as well. A
        // mere selection changes just the outlines in this window.
        Changed();
    } else {
        update();
    }
}

void PaletteWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Reached only when idle: while the editor is busy, eventFilter swallows the key first.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PaletteWindow::moveEvent(QMoveEvent* event) {
    // Open places the window while it is still hidden, and that move is not recorded here.
    if (isVisible()) lastPosition_ = pos();
    QWidget::moveEvent(event);
}

bool PaletteWindow::eventFilter(QObject* watched, QEvent* event) {
    // Checked before anything else, for the window itself as well as its controls; returning true
    // stops the event from reaching them.
    if (Busy() && IsInput(event->type())) return true;
    if (event->type() == QEvent::KeyPress) {
        // Keys on a colour slider, in the direction they point.
        auto* slider = qobject_cast<QScrollBar*>(watched);
        const int action =
            slider ? KeyAction(static_cast<QKeyEvent*>(event)->key()) : QAbstractSlider::SliderNoAction;
        if (action != QAbstractSlider::SliderNoAction) {
            // Goes through actionTriggered into SliderAction, as a click on the bar does.
            // Returning true keeps the slider's own key handling from moving it a second time.
            slider->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pixloom::shell
