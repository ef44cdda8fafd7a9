// The setup window and its painting.
#include "install/setup_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "install/dialog_units.h"
#include "install/setup_icon.h"
#include "install/shown_text.h"

namespace install {

QImage LogoToImage(const Logo& logo, const QRect& part) {
    const QRect r = part & QRect(0, 0, logo.width, logo.height);
    if (r.isEmpty()) return {};
    // Pixels that compressed rows pass over are transparent: the backdrop shows there.
    const bool holes = !logo.drawn.empty();
    QImage image(r.size(), holes ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return image;
    for (int y = 0; y < r.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < r.width(); ++x) {
            const int lx = r.x() + x, ly = r.y() + y;
            line[x] = holes && !logo.Drawn(lx, ly) ? 0u : 0xFF000000u | logo.Pixel(lx, ly);
        }
    }
    return image;
}

SetupWindow::SetupWindow(const InstallScript& script, std::optional<Logo> logo, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      headline_(Shown(script.headline)),
      copyright_(Shown(script.copyright)),
      logoPos_(script.logoPos),
      headPos_(script.headPos),
      copyPos_(script.copyPos),
      color_(script.color),
      logo_(std::move(logo)) {
    setWindowTitle(QStringLiteral("Installer"));
    setWindowIcon(SetupIcon());
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
}

void SetupWindow::ShowFullScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) setGeometry(screen->geometry());
    showFullScreen();
}

QFont SetupWindow::HeadlineFont(int windowWidth) {
    const int cell = HeadlineHeight(windowWidth);
    // The metric face, so a headline takes the room its author saw it take.
    QFont font(QString::fromLatin1(kMetricSansFamily));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setItalic(true);
    // The height asked for is that of the character cell, ascent and descent together:
    // the largest pixel size whose cell is no taller.
    int size = cell;
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > cell) font.setPixelSize(--size);
    return font;
}

void SetupWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    width_ = width();
    height_ = height();
    for (int i = 0; i < 6; ++i) anchors_[i] = AnchorFor(i, width_, height_);
    // Only what falls on the window is made an image: a logo far larger than the screen
    // (a small 1-bit file can describe gigabytes of pixels) costs no more than a screenful.
    if (logo_) {
        const Point at = LogoPosition(logoPos_, width_, height_, logo_->width, logo_->height);
        const QRect shown = QRect(at.x, at.y, logo_->width, logo_->height) & rect();
        logoImage_ = LogoToImage(*logo_, shown.translated(-at.x, -at.y));
        logoAt_ = shown.topLeft();
    }
}

void SetupWindow::closeEvent(QCloseEvent* event) {
    if (closable_)
        event->accept();
    else
        event->ignore();
}

void SetupWindow::DrawShadowedText(QPainter& p, const QString& text, int position, const QFont& font) {
    if (text.isEmpty()) return;
    const ScreenAnchor& a = anchors_[position >= 0 && position <= 5 ? position : 0];
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    int x = a.x;
    if (a.horizontal == HorizontalAlign::Centre) x -= width / 2;
    if (a.horizontal == HorizontalAlign::Right) x -= width;
    const int baseline = a.vertical == VerticalAlign::Top ? a.y + metrics.ascent() : a.y - metrics.descent();
    p.setPen(Qt::black);
    p.drawText(x, baseline, text);
    p.setPen(Qt::white);
    p.drawText(x - kShadowOffset, baseline - kShadowOffset, text);
}

void SetupWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int band = BandHeight(height_);
    for (int y = 0; y < height_; y += band)
        p.fillRect(0, y, width_, band, QColor::fromRgb(BandColor(color_, y, height_)));
    if (!logoImage_.isNull()) p.drawImage(logoAt_, logoImage_);
    DrawShadowedText(p, copyright_, copyPos_, font());
    DrawShadowedText(p, headline_, headPos_, HeadlineFont(width_));
}

}  // namespace install
