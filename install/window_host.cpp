// The host of the setup core in the window.
#include "install/window_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputDevice>
#include <QMessageBox>
#include <QScreen>
#include <iostream>

#include "install/controls.h"
#include "install/core/interrupt.h"
#include "install/core/readable_text.h"
#include "install/disk_dialog.h"
#include "install/installing_dialog.h"
#include "install/options_dialog.h"
#include "install/paths_dialog.h"
#include "install/shown_text.h"

namespace install {

bool ShowSetupMessage(QWidget* owner, const SetupMessage& m) {
    static const QMessageBox::Icon kIcons[] = {QMessageBox::NoIcon, QMessageBox::Warning,
                                               QMessageBox::Information, QMessageBox::Question};
    QMessageBox box(kIcons[static_cast<int>(m.icon)], Shown(m.caption), Shown(m.text, true),
                    m.okayCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, owner);
    GiveDialogFrame(&box);
    box.setTextFormat(Qt::PlainText);  // texts from the script are shown as written
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(m.okayCancel ? QMessageBox::Cancel : QMessageBox::Ok);
    // What once held up the whole system now holds up this program, which is all there is
    // to hold up.
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Ok;
}

ScreenFacts ScreenFactsOf(const QWidget* widget) {
    QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    ScreenFacts facts;
    if (screen) {
        const QSize pixels = screen->size() * screen->devicePixelRatio();
        facts.width = pixels.width();
        facts.height = pixels.height();
        facts.colorBits = screen->depth();
    }
    // X lists a virtual core pointer (and one for synthetic input) whatever is plugged in:
    // those do not count.
    for (const QInputDevice* device : QInputDevice::devices()) {
        const bool pointer = device->type() == QInputDevice::DeviceType::Mouse ||
                             device->type() == QInputDevice::DeviceType::TouchPad;
        if (pointer && !device->name().startsWith(QLatin1String("Virtual core"))) facts.mouse = true;
    }
    return facts;
}

QWidget* WindowHost::Front() const {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : window_;
}

bool WindowHost::ShowMessage(const SetupMessage& message) { return ShowSetupMessage(Front(), message); }

void WindowHost::Notice(std::string_view text) {
    std::cerr << "Notice: " << TerminalText(text, true) << std::endl;
}

DialogOutcome WindowHost::RunPathsDialog(PathsDialog& dialog) {
    PathsWindow window(Front(), dialog);
    return window.exec() == QDialog::Accepted ? DialogOutcome::Continue : DialogOutcome::Stop;
}

DialogOutcome WindowHost::RunOptionsDialog(const OptionsDialog& dialog, std::vector<uint8_t>& flags) {
    OptionsWindow window(Front(), dialog, flags);
    return window.exec() == QDialog::Accepted ? DialogOutcome::Continue : DialogOutcome::Stop;
}

std::optional<ScreenFacts> WindowHost::Screen() { return ScreenFactsOf(window_); }

bool WindowHost::RunInstallingDialog(const std::string& caption, const std::function<void()>& startCopy) {
    InstallingWindow window(Front(), caption);
    installing_ = &window;
    // While the files are copied, Ctrl-C in the terminal the setup was started from is
    // the dialog's "&Quit", as in the unattended setup: the question is asked, and a copy
    // stopped leaves no part-written file behind.
    const InterruptAsQuit interrupt(true);
    window.RunCopy(startCopy);
    installing_ = nullptr;
    return true;
}

void WindowHost::ShowCopyPaths(std::string_view source, std::string_view destination) {
    if (installing_) installing_->ShowCopyPaths(source, destination);
}

void WindowHost::ClearProgress() {
    if (installing_) installing_->ClearProgress();
}

void WindowHost::DrawBar(const BarDrawing& drawing) {
    if (drawing.bar == ProgressBar::PerFile && drawing.percent == 100) fileDone_ = true;
    if (installing_) installing_->DrawBar(drawing);
}

bool WindowHost::PumpMessages() {
    // A block is copied in microseconds; serving the window's events (and the repaint of
    // the bars they bring) takes far longer. They are served when 10 ms have passed since
    // the last time: the bars still move a hundred times a second, and "&Quit" is taken
    // as promptly as the eye can tell.
    // A file's last block is always served, so that a finished file shows finished while
    // it is written out to the disk.
    constexpr qint64 kPumpIntervalMs = 10;
    if (!fileDone_ && sincePump_.isValid() && !sincePump_.hasExpired(kPumpIntervalMs)) return TakeInterrupt();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sincePump_.start();
    fileDone_ = false;
    const bool quit = installing_ && installing_->TakeQuitRequest();
    return TakeInterrupt() || quit;
}

bool WindowHost::AskForDisk(const DiskRequest& request, std::string& sourceDir) {
    DiskWindow window(Front(), request, sourceDir);
    window.exec();
    sourceDir = window.Path();
    return true;
}

}  // namespace install
