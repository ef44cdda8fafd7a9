/*
 * Ties the engine to the screen. Menu items, accelerators, buttons and the panel end up in
 * Command, keys in Key; both hand over to the engine and finish in WorkEnded. WorkEnded does
 * nothing while the host is busy; once the work is over it drops waiting input, unlocks the
 * palette editor, repaints what was drawn and posts a close asked for meanwhile. In the other
 * direction, PicturesChanged and PaletteChanged bring the program's buffers and colours to the
 * preview and the display window, if one is open.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include "program/commands.h"
#include "program/generation.h"
#include "program/program.h"
#include "program/image_buffers.h"
#include "program/cycling.h"
#include "program/script.h"
#include "shell/display_window.h"
#include "shell/function_list_view.h"
#include "shell/main_menu.h"
#include "shell/my_button.h"
#include "shell/palette_window.h"
#include "shell/panel_widgets.h"
#include "shell/pen_lines.h"
#include "shell/qt_host.h"
#include "shell/window_placement.h"

namespace pixloom::shell {
namespace {

// The buttons of the main window, in the order they are created; places in layout
// units. Their texts come from the command table.
struct ButtonPlace {
    int id;
    int x, y, w, h;
};
// Neighbours may touch: the first three cover 1 to 13, 13 to 17 and 17 to 21. The rows start at
// 39, one unit below the frames, which end at 38.
constexpr ButtonPlace kButtons[] = {
    {kCmdPreview, 1, 39, 12, 3},
    {kCmdPreviewLarger, 13, 39, 4, 3},
    {kCmdPreviewSmaller, 17, 39, 4, 3},
    {kCmdFractalize, 24, 39, 16, 3},
    {kCmdSeedUp, 40, 39, 4, 3},
    {kCmdSeedDown, 44, 39, 4, 3},
    {kCmdGenerateButton, 66, 39, 12, 3},
    {kCmdDisplay, 53, 39, 12, 3},
    {kCmdUndoButton, 66, 43, 12, 3},
    {kCmdLoadParamsButton, 1, 43, 12, 3},
    {kCmdSaveParamsButton, 14, 43, 12, 3},
    {kCmdEditPaletteButton, 27, 43, 12, 3},
};

}  // namespace

MainCanvas::MainCanvas(MainWindow& window) : QWidget(&window), window_(window) {
    setObjectName(QStringLiteral("client"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt does not erase the background of an opaque widget, so PaintClient must cover the whole
    // clip itself; its grey fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool MainCanvas::event(QEvent* e) {
    // Tab is a command of this window, not a move to the next control.
    if (e->type() == QEvent::KeyPress) {
        // QWidget::event turns Tab into a focus change before keyPressEvent is reached, so the key
        // has to be caught here. Its release takes the normal way through keyReleaseEvent.
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            window_.Key(KeyCode(k->key()), true);
            return true;
        }
    }
    return QWidget::event(e);
}

void MainCanvas::focusInEvent(QFocusEvent*) {}
void MainCanvas::focusOutEvent(QFocusEvent*) {}

void MainCanvas::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    window_.PaintClient(painter, e->rect());
}

void MainCanvas::keyPressEvent(QKeyEvent* e) {
    // A held Shift counts as one press; other keys pass on their repeated presses.
    if (e->isAutoRepeat() && e->key() == Qt::Key_Shift) return;
    window_.Key(KeyCode(e->key()), true);
}

void MainCanvas::keyReleaseEvent(QKeyEvent* e) {
    // Qt also sends a release with each repeat. Dropping those leaves one key-up per hold, at the
    // real release.
    if (e->isAutoRepeat()) return;
    window_.Key(KeyCode(e->key()), false);
}

void MainCanvas::mouseMoveEvent(QMouseEvent* e) { PointerMoved(window_.P(), e->position().toPoint().x()); }

// The order matters: the panel's units are set and the host attached before StartUp, and the
// controls are created after it. Until then list_ and panel_ are null, so nothing called during
// StartUp may reach SelectRow or Panel().
MainWindow::MainWindow(Program& program, QtHost& host, const LayoutUnits& units, unsigned clockSeconds)
    : p_(program), host_(host), units_(units) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Pixloom 1.0"));
    p_.panel.unitX = units_.X;
    p_.panel.unitY = units_.Y;
    p_.panel.scrollBarHeight = units_.scrollBarHeight;

    canvas_ = new MainCanvas(*this);
    setCentralWidget(canvas_);
    setFocusProxy(canvas_);
    actions_ = BuildMainMenu(*menuBar());
    for (auto& [id, action] : actions_) {
        connect(action, &QAction::triggered, this, [this, id = id] {
            UpdateCheckMarks();  // a click toggles the mark by itself; the settings decide
            PostCommand(id);
        });
    }
    for (const Accelerator& a : kAccelerators) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(a.letter)), this);
        connect(shortcut, &QShortcut::activated, this, [this, id = a.command] { PostCommand(id); });
    }
    host_.Attach(&p_, this);
    // A script run from here (opened from the file manager, named on the command line or
    // through Run Script) writes in its own folder; elsewhere only when the user agrees.
    p_.script.confinement.mode = WriteConfinement::Mode::Ask;

    // The display window's view of the image, for the check that an image size fits.
    p_.images.screenBytesPerPixel = IndexedView::kBytesPerPixel;
    // Only the low 16 bits of the clock are passed on: 70000 seconds become 4464.
    StartUp(p_, static_cast<uint16_t>(clockSeconds));
    CreateControls();

    resize(80 * units_.X, 54 * units_.Y);
    PlaceWindow(*this, std::nullopt, FrameOf(this));  // centred
    displayTopLeft_ = AvailableArea(this).topLeft();
}

MainWindow::~MainWindow() {
    // Deleted here, while p_ and display_ still exist, because the window's closing callback uses
    // both. The host is detached afterwards so that it keeps no pointer to a destroyed window.
    if (display_) delete display_.data();
    host_.Attach(&p_, nullptr);
}

MyButton* MainWindow::AddButton(const char* text, int id, int x, int y, int w, int h) {
    auto* b = new MyButton(QString::fromUtf8(text), id, canvas_);
    b->setObjectName(QStringLiteral("button%1").arg(id));
    b->setGeometry(x * units_.X, y * units_.Y, w * units_.X, h * units_.Y);
    // Queued, so the command runs after the button's release handler has repainted the button and
    // moved the focus, not in the middle of it.
    connect(b, &MyButton::Command, this, &MainWindow::Command, Qt::QueuedConnection);
    buttons_[id] = b;
    return b;
}

void MainWindow::CreateControls() {
    list_ = new FunctionListView(2 * units_.Y, canvas_);
    list_->setObjectName(QStringLiteral("list%1").arg(kCmdFunctionList));
    list_->setGeometry(units_.X, units_.Y, 16 * units_.X, 20 * units_.Y);
    connect(list_, &FunctionListView::RowChosen, this, [this](int row) {
        if (ShuttingDown()) return;
        // Rows count from 0, functions from 1. If the engine refuses the choice, the list goes
        // back to the current function: function 3 is row 2.
        if (!SelectFunctionRow(p_, row)) SelectRow(p_.settings.CurrentFunction - 1);
        WorkEnded();
    });
    connect(list_, &FunctionListView::WindowKey, this, &MainWindow::Key);
    // The temporary string provides the terminating zero and lives until AddButton returns; by
    // then the text has been copied into a QString.
    for (const ButtonPlace& b : kButtons)
        AddButton(std::string(CommandText(b.id)).c_str(), b.id, b.x, b.y, b.w, b.h);
    panel_ = std::make_unique<PanelWidgets>(p_.panel, units_, canvas_);
    connect(panel_.get(), &PanelWidgets::Command, this, &MainWindow::Command);
    // The labels are not widgets: PaintClient draws them, so a change of label needs a repaint of
    // the canvas.
    connect(panel_.get(), &PanelWidgets::LabelsChanged, canvas_, qOverload<>(&QWidget::update));
}

MyButton* MainWindow::Button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

DisplayWindow* MainWindow::Display() const { return display_; }
PaletteWindow* MainWindow::Palette() const { return palette_; }

QAction* MainWindow::Action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::PostStartUp(const std::string& script) {
    // Runs from the event loop, once the constructor and the caller are done. The script path is
    // captured by value because the caller's string may be gone by then, and with this as context
    // the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, script] {
        if (ShuttingDown()) return;
        StartUpRequest();
        // The About box waits for its answer: the window may have been closed meanwhile.
        if (script.empty() || host_.Busy() || ShuttingDown()) return;
        p_.ScriptPath = script;
        if (RunScript(p_, script)) ShowIgnoredLines(p_);
        UpdateCheckMarks();
        WorkEnded();
    });
}

void MainWindow::StartUpRequest() {
    pixloom::StartUpRequest(p_);  // the About box, then the "Last" function
    SelectRow(p_.settings.CurrentFunction - 1);
}

void MainWindow::PostCommand(int id) {
    // Whether the command is allowed is decided when it runs, not when it is posted: Command asks
    // ShuttingDown and CommandEnabled at that moment.
    QMetaObject::invokeMethod(
        this, [this, id] { Command(id); }, Qt::QueuedConnection);
}

bool MainWindow::ShuttingDown() const { return shutDown_ || host_.CloseWanted(); }

void MainWindow::Command(int id) {
    if (ShuttingDown()) return;
    if (CommandEnabled(p_, id)) RunCommand(p_, id);
    // Done for a refused command too, so the marks show the settings whatever was clicked.
    UpdateCheckMarks();
    WorkEnded();
}

void MainWindow::Key(int code, bool down) {
    // The work under way is stopped by the close itself.
    if (ShuttingDown()) return;
    if (down)
        KeyDown(p_, code);
    else
        KeyUp(p_, code);
    WorkEnded();
}

void MainWindow::WorkEnded() {
    // Commands and keys can arrive while earlier work still runs; their calls end here, and the
    // clean-up is left to the call that finds the host idle.
    if (host_.Busy()) return;
    host_.DropInput();
    if (editorLocked_) {
        editorLocked_ = false;
        if (palette_) palette_->SetCyclingActive(false);
    }
    RepaintDirty();
    // Posted rather than called, so the functions now on the stack return before closeEvent shuts
    // the program down.
    if (host_.CloseWanted()) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

QRect MainWindow::PreviewRect() const {
    const int X = units_.X, Y = units_.Y;
    const int w = p_.settings.PreviewWidth, h = p_.settings.PreviewHeight;
    // Centres the preview in its frame. With X = Y = 8 and a 100 by 100 preview, the left edge is
    // 8 + 64 - 50 = 22 and the top 176 + 64 - 50 = 190, around the frame's centre at (72, 240).
    return QRect(X + (16 * X) / 2 - w / 2, 22 * Y + (16 * Y) / 2 - h / 2, w, h);
}

QRect MainWindow::PreviewFrame() const {
    // Built from two corner points, both of which belong to the rectangle: right() is exactly 17 *
    // X and the width 16 * X + 1. PaintClient relies on this when it passes the corners to
    // DrawRaisedFrame.
    return QRect(QPoint(units_.X, 22 * units_.Y), QPoint(17 * units_.X, 38 * units_.Y));
}

QRect MainWindow::PanelFrame() const {
    return QRect(QPoint(18 * units_.X, units_.Y), QPoint(78 * units_.X, 38 * units_.Y));
}

void MainWindow::PaintClient(QPainter& painter, const QRect& clip) {
    // Painted from back to front: the grey ground, the frames, the black preview area, the labels
    // and last the preview image.
    painter.fillRect(clip, QColor(128, 128, 128));
    const QRect pf = PreviewFrame();
    DrawRaisedFrame(painter, pf.left(), pf.top(), pf.right(), pf.bottom());
    const QRect preview = PreviewRect();
    painter.fillRect(preview, Qt::black);
    const QRect panel = PanelFrame();
    DrawRaisedFrame(painter, panel.left(), panel.top(), panel.right(), panel.bottom());
    // The labels: right-aligned at their reference point.
    painter.setPen(Qt::black);
    const QFontMetrics m(font());
    for (int i = 0; i < p_.panel.FieldCount(); ++i) {
        const PanelSlot& s = p_.panel.Slot(i);
        if (s.label.empty()) continue;
        const QString text = QString::fromStdString(s.label);
        // labelX is the right end of the text and labelY its top, while drawText wants the left
        // end of the baseline. A label 60 wide with labelX 200 starts at 140.
        painter.drawText(QPoint(s.labelX - m.horizontalAdvance(text), s.labelY + m.ascent()), text);
    }
    PreviewView().Paint(painter, clip);
}

IndexedView& MainWindow::PreviewView() {
    const QRect r = PreviewRect();
    // Placed anew at each call, since the preview's size in the settings decides where it lies.
    // Code that uses preview_ directly works with the last place set here.
    preview_.Place(r.topLeft(), r.size());
    return preview_;
}

void MainWindow::UpdateCheckMarks() {
    for (auto& [id, action] : actions_)
        if (action->isCheckable()) action->setChecked(CommandChecked(p_, id));
}

void MainWindow::RefreshViews() {
    canvas_->update(PreviewRect());
    if (display_) display_->Refresh();
}

void MainWindow::PaletteChanged() {
    const QVector<QRgb> colours = PaletteColours(p_);
    // Only the colours are replaced; the picture buffers are not drawn again, which keeps a
    // cycling frame cheap.
    preview_.SetColours(colours);
    if (display_) display_->View().SetColours(colours);
    RefreshViews();
    if (palette_) palette_->PaletteChanged();
}

void MainWindow::CycleFrameShown() { PaletteChanged(); }

void MainWindow::GenerationStarted() {
    // The editor is told only on the first call; editorLocked_ stays set until WorkEnded clears
    // it, so repeated starts need just one release.
    if (!editorLocked_ && palette_) palette_->SetCyclingActive(true);
    editorLocked_ = true;
}

int MainWindow::CyclePeriodMs() const {
    // The left edge is as fast as the screen refreshes; each delay unit adds its time.
    double refresh = 60.0;
    if (QScreen* s = screen(); s && s->refreshRate() > 1.0) refresh = s->refreshRate();
    const double frame = 1000.0 / refresh;
    const double wait = std::max<int>(p_.palette.CyclingDelay, 0) * (kCycleUnitMicroseconds / 1000.0);
    // At 60 Hz with a delay of 20 this is 16.67 + 10 = 26.67, cut to 26 ms. A negative delay
    // counts as 0, and a reported refresh rate of 1 or less is replaced by 60.
    return static_cast<int>(frame + wait);
}

void MainWindow::StartCycleTimer() {
    GenerationStarted();  // the palette editor takes no input meanwhile
    if (!cycleTimer_) {
        cycleTimer_ = new QTimer(this);
        // CycleTick starts the timer again after each step, so a slow frame delays the next one
        // instead of letting ticks pile up.
        cycleTimer_->setSingleShot(true);
        cycleTimer_->setTimerType(Qt::PreciseTimer);
        connect(cycleTimer_, &QTimer::timeout, this, &MainWindow::CycleTick);
    }
    cycleTimer_->start(0);
}

void MainWindow::CycleTick() {
    if (!CycleStep(p_)) {
        // Cycling has ended: the timer is not restarted, and WorkEnded unlocks the palette editor
        // and handles a pending close.
        WorkEnded();
        return;
    }
    cycleTimer_->start(CyclePeriodMs());
}

void MainWindow::SelectRow(int row) { list_->ShowSelected(row); }

void MainWindow::PicturesChanged() {
    ShowPreview();
    if (display_) ShowDisplay();
}

void MainWindow::ShowPreview() {
    PreviewView().DrawBuffer(p_.images.preview);
    // The dirty area is thrown away because the whole frame is repainted next; left in place,
    // RepaintDirty would paint it a second time.
    preview_.TakeDirty();
    canvas_->update(PreviewFrame().adjusted(0, 0, 1, 1));
}

DisplayWindow* MainWindow::OpenDisplay() {
    if (display_) {
        // The window keeps its size; what it shows follows the image's.
        display_->View().Place(QPoint(0, 0), QSize(p_.images.image.width, p_.images.image.height));
        display_->raise();
        display_->activateWindow();
        display_->setFocus(Qt::OtherFocusReason);
        return display_;
    }
    const GlobalSettings& g = p_.settings;
    // The window's size comes from the settings, the view's from the image buffer it shows; the
    // two are set separately.
    auto* d = new DisplayWindow(g.ImageWidth, g.ImageHeight, displayTopLeft_, FrameOf(nullptr, this), this);
    display_ = d;
    d->View().UsePool(&p_.pool);
    d->View().SetColours(PaletteColours(p_));
    d->View().Place(QPoint(0, 0), QSize(p_.images.image.width, p_.images.image.height));
    d->View().DrawBuffer(p_.images.image);
    d->View().TakeDirty();
    // Closed while a generation draws on it: the generation goes on into its buffer.
    d->closing = [this, d] {
        SurfaceLost(p_, &d->View());
        // Cleared only if display_ still names this window, so a late close cannot drop a newer
        // one.
        if (display_ == d) display_ = nullptr;
    };
    // Remembered so that the next display window opens where this one was last.
    connect(d, &DisplayWindow::Moved, this, [this](QPoint at) { displayTopLeft_ = at; });
    connect(d, &DisplayWindow::KeyPressed, this, [this](int code, bool down) {
        // Shift alone leaves the focus where it is: it may be the start of a zoom chord
        // (Ctrl + Shift + "="), whose keys belong to the display window.
        if (code != InputEvent::Shift) FocusSelf();
        QMetaObject::invokeMethod(
            this, [this, code, down] { Key(code, down); }, Qt::QueuedConnection);
    });
    d->show();
    return d;
}

void MainWindow::ShowDisplay() {
    if (!display_) return;
    IndexedView& v = display_->View();
    // The image may have changed size since the last call, so the view is placed again before the
    // buffer is drawn.
    v.Place(QPoint(0, 0), QSize(p_.images.image.width, p_.images.image.height));
    v.DrawBuffer(p_.images.image);
    v.TakeDirty();
    display_->Refresh();
}

void MainWindow::CloseDisplay() {
    if (display_) display_->close();
}

void MainWindow::FocusSelf() {
    activateWindow();
    canvas_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::OpenPaletteEditor() {
    // Created at the first call and reused afterwards, which lets the editor remember its last
    // position.
    if (!palette_) palette_ = new PaletteWindow(p_, this, [this] { RefreshViews(); });
    palette_->Open();
}

void MainWindow::RepaintDirty() {
    const QRect r = preview_.TakeDirty();
    if (!r.isEmpty()) canvas_->update(r);
    if (display_) display_->RepaintDirty();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    if (host_.Busy()) {
        // The work under way stops first; the window closes when it has (at once for
        // colour cycling, which a key ends).
        host_.RequestCloseWhenDone();
        // Asked again because the request may have ended the work at once. If not, this close is
        // refused and WorkEnded posts a new one when the work stops.
        if (host_.Busy()) {
            e->ignore();
            return;
        }
    }
    if (!shutDown_) {
        // Set before ShutDown, so a command or key that arrives during it is already refused, and
        // a second close event does not shut down twice.
        shutDown_ = true;
        ShutDown(p_);
    }
    if (display_) display_->close();
    if (palette_) palette_->close();
    e->accept();
}

void MainWindow::changeEvent(QEvent* e) {
    // Sent when the window becomes active and when it stops being active; the engine gets the same
    // call for both.
    if (e->type() == QEvent::ActivationChange) ActivationChanged(p_);
    QMainWindow::changeEvent(e);
}

}  // namespace pixloom::shell
