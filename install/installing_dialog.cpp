// The Installing dialog and the drawing of its bars.
#include "install/installing_dialog.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QThread>

#include "install/controls.h"
#include "install/shown_text.h"

namespace install {
namespace {

// A rectangle filled without an outline, as far as (right - 1, bottom - 1) exclusive:
// the outline's row and column on the right and at the bottom stay as they were.
void FillWithoutOutline(QPainter& p, int left, int top, int right, int bottom, const QColor& colour) {
    if (right - left > 1 && bottom - top > 1)
        p.fillRect(left, top, right - left - 1, bottom - top - 1, colour);
}

// A rectangle from (left, top) to (right, bottom) exclusive, filled, with a one-pixel
// outline on its edge pixels.
void FillWithOutline(QPainter& p, int left, int top, int right, int bottom, const QColor& fill,
                     const QColor& outline) {
    if (right <= left || bottom <= top) return;
    p.fillRect(left, top, right - left, bottom - top, outline);
    if (right - left > 2 && bottom - top > 2)
        p.fillRect(left + 1, top + 1, right - left - 2, bottom - top - 2, fill);
}

}  // namespace

InstallingWindow::InstallingWindow(QWidget* parent, const std::string& caption) : QDialog(parent) {
    setWindowTitle(Shown(caption));
    setModal(true);
    GiveDialogFrame(this);
    setFont(DialogFont());
    const DialogUnits& u = units_ = DialogUnitsOf(font());
    AddText(this, u, QStringLiteral("Copying:"), TextStyle::Right, 9, 12, 31, 8);
    source_ = AddText(this, u, QStringLiteral("file"), TextStyle::NoWrap, 48, 12, 149, 8, 101);
    AddBlackFrame(this, u, 44, 10, 156, 12);
    AddText(this, u, QStringLiteral("To:"), TextStyle::Right, 21, 30, 19, 8);
    destination_ = AddText(this, u, QStringLiteral("file"), TextStyle::Left, 48, 30, 148, 8, 102);
    AddBlackFrame(this, u, 44, 28, 156, 12);
    AddText(this, u, QStringLiteral("File"), TextStyle::Right, 22, 56, 18, 9);
    AddBlackFrame(this, u, 44, 54, 156, 12, 103);
    AddText(this, u, QStringLiteral("Complete"), TextStyle::Right, 9, 74, 31, 9);
    AddBlackFrame(this, u, 44, 72, 156, 12, 104);
    QPushButton* quit = AddButton(this, u, QStringLiteral("&Quit"), false, 82, 91, 45, 14, kIdCancel);
    connect(quit, &QPushButton::clicked, this, [this] { quitRequested_ = true; });
    SizeAndCentre(this, u, 210, 112);

    // The texts of the bars are drawn and erased pixel for pixel: no smoothing, which
    // would leave a fringe where white is drawn over red.
    barFont_ = font();
    barFont_.setStyleStrategy(QFont::NoAntialias);
    drawing_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    drawing_.fill(Qt::transparent);
    source_->clear();
    destination_->clear();
    // The overall bar is never cleared, only drawn over: it starts white inside, as the
    // white dialogs these bars were made for had it, so that its old count drawn again in
    // white is gone rather than left as a white ghost on the dialog's face.
    const PixelRect overall = FrameRect(ProgressFrame::Overall);
    QPainter p(&drawing_);
    FillWithoutOutline(p, overall.left + 1, overall.top + 1, overall.right, overall.bottom, Qt::white);
    p.end();
    ClearProgress();
}

void InstallingWindow::RunCopy(const std::function<void()>& startCopy) {
    // The start waits until the dialog's own loop has nothing left to do: by then it is
    // on the screen and painted.
    startPending_ = true;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this, connection, startCopy] {
            if (!startPending_ || !isVisible()) return;
            startPending_ = false;
            disconnect(*connection);
            QMetaObject::invokeMethod(
                this,
                [this, startCopy] {
                    startCopy();
                    done(QDialog::Accepted);
                },
                Qt::QueuedConnection);
        });
    exec();
    disconnect(*connection);
}

void InstallingWindow::ShowCopyPaths(std::string_view source, std::string_view destination) {
    source_->setText(Shown(source));
    destination_->setText(Shown(destination));
}

void InstallingWindow::ClearProgress() {
    lastBar_[0].percent = -1;  // the per-file bar is white again
    QPainter p(&drawing_);
    for (ProgressFrame f : {ProgressFrame::PerFile, ProgressFrame::Source, ProgressFrame::Destination}) {
        const PixelRect r = FrameRect(f);
        FillWithoutOutline(p, r.left + 1, r.top + 1, r.right, r.bottom, Qt::white);
        update(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

void InstallingWindow::DrawCentredText(QPainter& p, const PixelRect& r, const std::string& text,
                                       const QColor& colour) {
    if (text.empty()) return;
    // The same few texts (percentages, counts) are drawn again and again: each is laid
    // out once.
    auto found = barTexts_.find(text);
    if (found == barTexts_.end()) {
        if (barTexts_.size() >= kMaxBarTexts) barTexts_.clear();
        QStaticText laidOut(QString::fromStdString(text));
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), barFont_);
        found = barTexts_.emplace(text, std::move(laidOut)).first;
    }
    const QStaticText& t = found->second;
    p.setPen(colour);
    const int x = (r.left + r.right) / 2 - qRound(t.size().width()) / 2;
    p.drawStaticText(x, r.top + 5, t);
}

void InstallingWindow::DrawBar(const BarDrawing& d) {
    // Erasing the text, filling the bar and drawing the text once more gives the same
    // pixels when nothing changed since the last drawing: most blocks of a file leave
    // its percentage as it was.
    BarDrawing& last = lastBar_[d.bar == ProgressBar::PerFile ? 0 : 1];
    if (d.percent == last.percent && d.oldText == d.newText && d.newText == last.newText) return;
    last = d;
    const PixelRect r =
        FrameRect(d.bar == ProgressBar::PerFile ? ProgressFrame::PerFile : ProgressFrame::Overall);
    QPainter p(&drawing_);
    p.setFont(barFont_);
    DrawCentredText(p, r, d.oldText, Qt::white);
    const int width = FilledWidth(r.right - r.left, d.percent);
    if (width > 0) FillWithOutline(p, r.left, r.top, r.left + width, r.bottom, QColor(0, 0, 255), Qt::black);
    DrawCentredText(p, r, d.newText, QColor(255, 0, 0));
    p.end();
    update(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool InstallingWindow::TakeQuitRequest() {
    const bool requested = quitRequested_;
    quitRequested_ = false;
    return requested;
}

void InstallingWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter(this).drawImage(0, 0, drawing_);
}

}  // namespace install
