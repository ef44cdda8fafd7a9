// SetupWindow "Installer": frameless over the whole screen, painting the backdrop of the
// script's [Graphics]: the colour bands, the logo, COPYRIGHT and HEADLINE. The dialogs of
// the setup stand in front of it.
#pragma once
#include <QFont>
#include <QImage>
#include <QWidget>
#include <optional>

#include "install/core/backdrop.h"
#include "install/core/logo.h"
#include "install/core/script.h"

namespace install {

class SetupWindow : public QWidget {
    Q_OBJECT
public:
    SetupWindow(const InstallScript& script, std::optional<Logo> logo, QWidget* parent = nullptr);

    // Covers the screen it is on (or the primary one) and shows itself.
    void ShowFullScreen();

    // While the setup runs, the window cannot be closed; afterwards it can.
    void SetClosable(bool closable) { closable_ = closable; }

    // The headline's font for a window width: a bold italic sans-serif whose cells are
    // HeadlineHeight pixels tall.
    static QFont HeadlineFont(int windowWidth);
    const ScreenAnchor& Anchor(int position) const { return anchors_[position]; }
    // The texts drawn, as the script's bytes are shown.
    const QString& Headline() const { return headline_; }
    const QString& Copyright() const { return copyright_; }
    // The part of the logo that lies on the window, as drawn; null when none does.
    const QImage& LogoImage() const { return logoImage_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void DrawShadowedText(QPainter& p, const QString& text, int position, const QFont& font);

    QString headline_, copyright_;
    int logoPos_, headPos_, copyPos_;
    RgbColor color_;
    std::optional<Logo> logo_;
    QImage logoImage_;  // what of logo_ lies on the window, at logoAt_
    QPoint logoAt_;
    int width_ = 0, height_ = 0;
    ScreenAnchor anchors_[6] = {};
    bool closable_ = false;
};

// The rows and columns part of the logo (counted from its top left corner) as an image
// with its own colours, transparent where compressed rows skip pixels; null when part
// lies outside it or is too large to hold.
QImage LogoToImage(const Logo& logo, const QRect& part);

}  // namespace install
