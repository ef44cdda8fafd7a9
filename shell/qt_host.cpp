#include "shell/qt_host.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

#include "program/commands.h"
#include "program/program.h"
#include "shell/display_window.h"
#include "shell/main_window.h"
#include "shell/message_owner.h"
#include "shell/palette_window.h"

namespace pixloom::shell {
namespace {

MessageAnswer DefaultMessage(QWidget* parent, std::string_view text, std::string_view caption,
                             MessageButtons buttons, MessageIcon icon) {
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    // Texts hold names and lines from files: never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return MessageAnswer::Ok;
    }
}

}  // namespace

QtHost::QtHost() {
    dialogs.showMessage = DefaultMessage;
    // A filter on the application object sees the events of all widgets before they do, so the
    // QApplication must exist before this object is made.
    qApp->installEventFilter(this);
}

QtHost::~QtHost() {
    // The application may already be gone by now.
    if (qApp) qApp->removeEventFilter(this);
    while (busyCursors_ > 0) PopBusyCursor();
}

void QtHost::Attach(Program* program, MainWindow* window) {
    p_ = program;
    window_ = window;
}

bool QtHost::Busy() const {
    // Under the hourglass the engine is at work too (a large image being cleared, a
    // file being written): the events it pumps start nothing.
    return p_ && (p_->Busy() || busyCursors_ > 0);
}

// While closeWanted_ is set, TakeInput answers Escape on every call, which also reaches a script
// between two generations. Running work is told at once through KeyDown.
void QtHost::RequestCloseWhenDone() {
    closeWanted_ = true;
    if (!p_) return;
    p_->settings.AbortRequested = true;
    if (p_->settings.Generating || p_->palette.CyclingActive) KeyDown(*p_, InputEvent::Escape);
}

void QtHost::DropInput() {
    // A wanted close is not input and stays in force.
    input_.clear();
    stopKey_ = 0;
}

bool QtHost::OurWidget(const QObject* o) const {
    if (!window_ || !o->isWidgetType()) return false;
    // Compared by top-level window, so child controls count as ours, while dialogs and other
    // separate windows keep their input even during work.
    const QWidget* w = static_cast<const QWidget*>(o)->window();
    return w == window_ || (window_->Display() && w == window_->Display());
}

bool QtHost::eventFilter(QObject* watched, QEvent* event) {
    // When nothing runs, all events take their normal way.
    if (!p_ || !Busy()) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!OurWidget(watched)) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        // A held Shift repeats its key press; only the first one counts.
        if (k->isAutoRepeat() && k->key() == Qt::Key_Shift) return true;
        const int code = KeyCode(k->key());
        if (event->type() == QEvent::KeyRelease) {
            KeyUp(*p_, code);
        } else if (p_->settings.Generating || p_->palette.CyclingActive) {
            // Kept besides the call to Key, so that the generating code also finds the key at its
            // next TakeInput. Cycling gets it through Key alone.
            if (p_->settings.Generating && (code == InputEvent::Escape || code == InputEvent::Space))
                stopKey_ = code;
            window_->Key(code, true);  // the engine stops the work on Esc or Space (or Tab)
        } else if (code == InputEvent::Escape || code == InputEvent::Space) {
            // A script between its generations: its own abort check takes the key.
            input_.push_back({InputEvent::Kind::KeyDown, code, 0});
        }
        return true;
    }
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    // Clicks, the wheel and menu shortcuts in our windows are swallowed, since they could start a
    // second command in the middle of the running one. Painting and closing still get through.
    case QEvent::ContextMenu: return OurWidget(watched);
    default: return false;
    }
}

MessageAnswer QtHost::ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons,
                                  MessageIcon icon) {
    // Over the window in front (the palette editor's file messages over the editor),
    // which gets the focus back when the box closes.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = MessageOwner::Owner();
    if (!owner) owner = QApplication::activeWindow();
    if (!owner) owner = window_;
    return dialogs.showMessage(owner, text, caption, buttons, icon);
}

void QtHost::PushBusyCursor() {
    ++busyCursors_;
    // Qt stacks override cursors, so each push needs its own pop.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtHost::PopBusyCursor() {
    if (busyCursors_ == 0) return;
    --busyCursors_;
    QApplication::restoreOverrideCursor();
}

// Called very often, so even the clock is read only on every stride_-th call. The stride doubles
// or halves until reads lie 0.25 to 1 ms apart: with a call every microsecond it grows from 1 to
// 256, then stays.
void QtHost::Heartbeat() {
    if (++calls_ < stride_) return;
    calls_ = 0;
    if (!clock_.isValid()) clock_.start();
    const qint64 now = clock_.nsecsElapsed();
    const qint64 sinceRead = now - lastRead_;
    lastRead_ = now;
    if (sinceRead < 250000 && stride_ < 4096)
        stride_ *= 2;
    else if (sinceRead > 1000000 && stride_ > 1)
        stride_ /= 2;
    if (now - lastPump_ < kPumpMs * 1000000LL) return;
    const bool repaint = window_ && now - lastRepaint_ >= repaintGap_;
    if (repaint) {
        window_->RepaintDirty();
        lastRepaint_ = now;
    }
    // Handlers run inside this call and may set stopKey_, input_ or closeWanted_.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastPump_ = clock_.nsecsElapsed();
    // The gap is nine times what the repaint and its events took, so drawing costs about a ninth
    // of the time at most: 20 ms of drawing put the next repaint 180 ms after the start of this
    // one, unless kRepaintMs is longer.
    if (repaint) repaintGap_ = std::max<qint64>(kRepaintMs * 1000000LL, 9 * (lastPump_ - now));
}

InputEvent QtHost::TakeInput(AbortMode mode) {
    (void)mode;
    // First, so that a key pressed just now is already seen below. A wanted close then goes before
    // the stop key, and that before the queue.
    Heartbeat();
    if (closeWanted_) return {InputEvent::Kind::KeyDown, InputEvent::Escape, 0};
    if (stopKey_ != 0) {
        const InputEvent e{InputEvent::Kind::KeyDown, stopKey_, 0};
        stopKey_ = 0;
        return e;
    }
    if (input_.empty()) return {};
    const InputEvent e = input_.front();
    input_.pop_front();
    return e;
}

// Only looks: the stop key stays for TakeInput to fetch. Once a stop is known, no more events are
// processed.
bool QtHost::StopPending() {
    // Only the input waiting now: the views are not repainted, nothing waits.
    if (stopKey_ == 0 && !closeWanted_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Counts as a pump, so Heartbeat does not process events again right away.
        if (clock_.isValid()) lastPump_ = clock_.nsecsElapsed();
    }
    return stopKey_ != 0 || closeWanted_;
}

void QtHost::CheckMarksChanged() {
    if (window_) window_->UpdateCheckMarks();
}

void QtHost::PaletteChanged() {
    if (window_) window_->PaletteChanged();
}

void QtHost::FunctionRowSelected(int row) {
    if (window_) window_->SelectRow(row);
}

void QtHost::PicturesChanged() {
    if (window_) window_->PicturesChanged();
}

Surface* QtHost::OpenDisplay() {
    if (!window_) return nullptr;
    return &window_->OpenDisplay()->View();
}

Surface* QtHost::PreviewSurface() { return window_ ? &window_->PreviewView() : nullptr; }

void QtHost::ShowPreview() {
    if (window_) window_->ShowPreview();
}

void QtHost::ShowDisplay() {
    if (window_) window_->ShowDisplay();
}

void QtHost::FocusMainWindow() {
    if (!window_) return;
    // Pending changes are drawn before the focus moves.
    window_->RepaintDirty();
    window_->FocusSelf();
}

void QtHost::CloseDisplay() {
    if (window_) window_->CloseDisplay();
}

void QtHost::OpenPaletteEditor() {
    if (window_) window_->OpenPaletteEditor();
}

void QtHost::ShowHelp() { dialogs.showHelp(window_); }
void QtHost::ShowAbout() { dialogs.showAbout(window_); }

void QtHost::RequestClose() {
    // Posted, so the window does not close inside the caller's own call, but when events are next
    // processed.
    if (window_) QMetaObject::invokeMethod(window_, &QWidget::close, Qt::QueuedConnection);
}

void QtHost::EditScript(std::string& scriptPath) { dialogs.editScript(window_, scriptPath); }

void QtHost::ShowCycleFrame() {
    if (window_) window_->CycleFrameShown();
}

bool QtHost::StartCycleTimer() {
    // False tells the caller that no timer was started.
    if (!window_) return false;
    window_->StartCycleTimer();
    return true;
}

void QtHost::GenerationStarted(BufferId, int, int) {
    stopKey_ = 0;
    // The first repaint comes a repaint gap (a frame's time at least) into the
    // generation: sooner it would show next to nothing, at the price of a whole repaint.
    if (!clock_.isValid()) clock_.start();
    lastRepaint_ = clock_.nsecsElapsed();
    // The events are taken at the first check, however lately the work before took them:
    // a close or an Esc given as the generation starts is seen at its first row. Without
    // it a generation that ends within a pump's gap of the last one, its rows coming in
    // bursts from the pool (the stride grown to thousands), could take no event at all.
    lastPump_ = lastRepaint_ - kPumpMs * 1000000LL;
    if (window_) window_->GenerationStarted();
}

void QtHost::GenerationEnded(bool) {
    stopKey_ = 0;
    // The checks of the work that follows may come far less often than a generation's:
    // the clock is read again from the first.
    stride_ = 1;
    calls_ = 0;
    if (window_) window_->RepaintDirty();
}

std::optional<std::string> QtHost::AskOpenFile(const FileQuestion& q) {
    return dialogs.askOpenFile(window_, q);
}
std::optional<std::string> QtHost::AskSaveFile(const FileQuestion& q) {
    return dialogs.askSaveFile(window_, q);
}
std::optional<std::string> QtHost::AskSetToSave(const std::vector<std::string>& names) {
    return dialogs.askSetToSave(window_, names);
}
std::optional<std::string> QtHost::AskSetToLoad(const std::vector<std::string>& names) {
    return dialogs.askSetToLoad(window_, names);
}
std::optional<int> QtHost::AskNumber(std::string_view title, std::string_view prompt, int value) {
    return dialogs.askNumber(window_, title, prompt, value);
}
std::optional<pixloom::SizeTexts> QtHost::AskImageSize(int width, int height) {
    auto texts = dialogs.askImageAttributes(window_, width, height);
    // A dialog without an answer is passed on as an empty optional, not as empty texts.
    if (!texts) return std::nullopt;
    return pixloom::SizeTexts{texts->width, texts->height};
}

}  // namespace pixloom::shell
