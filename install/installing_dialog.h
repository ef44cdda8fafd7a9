// "Installing": the file being copied and where it goes, the per-file bar and the
// overall bar. The copy runs inside it, started once it is first idle on the screen.
// The bars are drawn by the core's instructions into an image kept over the dialog's
// face, so a repaint shows them as they were drawn.
#pragma once
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QStaticText>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "install/core/setup_host.h"
#include "install/dialog_units.h"

class QLabel;
class QPainter;

namespace install {

class InstallingWindow : public QDialog {
    Q_OBJECT
public:
    InstallingWindow(QWidget* parent, const std::string& caption);

    // Shows the dialog modally, calls startCopy when its event loop first falls idle, and
    // closes the dialog when startCopy returns.
    void RunCopy(const std::function<void()>& startCopy);

    void ShowCopyPaths(std::string_view source, std::string_view destination);
    void ClearProgress();
    void DrawBar(const BarDrawing& drawing);
    // True once after each "&Quit" (the button, Esc or the close box).
    bool TakeQuitRequest();

    const QImage& Drawing() const { return drawing_; }
    PixelRect FrameRect(ProgressFrame frame) const { return ProgressFrameRect(frame, units_.bx, units_.by); }

    void reject() override { quitRequested_ = true; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawCentredText(QPainter& p, const PixelRect& r, const std::string& text, const QColor& colour);

    DialogUnits units_;
    QImage drawing_;
    QFont barFont_;
    static constexpr size_t kMaxBarTexts = 512;
    std::map<std::string, QStaticText> barTexts_;  // the texts of the bars, laid out
    QLabel* source_;
    QLabel* destination_;
    // The last drawing of each bar (per file, overall): one drawn again unchanged leaves
    // every pixel as it was, and is not drawn.
    BarDrawing lastBar_[2] = {{ProgressBar::PerFile, -1, {}, {}}, {ProgressBar::Overall, -1, {}, {}}};
    bool quitRequested_ = false;
    bool startPending_ = false;
};

}  // namespace install
