// The desktop program's Host: message boxes, the hourglass, the dialogs, the two
// views, and the abort check's heartbeat. While a generation, a script or colour
// cycling runs, an event filter keeps the main and display windows from starting
// other work: keys go to the engine's key handling (which stops the work on Esc or
// Space, or ends cycling on Tab, Esc and Space), clicks are dropped, and painting,
// moving and the other windows go on as usual.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <deque>
#include <functional>

#include "engine/host.h"
#include "shell/dialogs.h"

class QWidget;

namespace pixloom {
struct Program;
}

namespace pixloom::shell {

class MainWindow;

// The dialogs the Host opens; tests replace them. Each defaults to shell/dialogs.h.
struct DialogCalls {
    std::function<decltype(shell::AskOpenFile)> askOpenFile = shell::AskOpenFile;
    std::function<decltype(shell::AskSaveFile)> askSaveFile = shell::AskSaveFile;
    std::function<decltype(shell::AskSetToSave)> askSetToSave = shell::AskSetToSave;
    std::function<decltype(shell::AskSetToLoad)> askSetToLoad = shell::AskSetToLoad;
    std::function<decltype(shell::AskNumber)> askNumber = shell::AskNumber;
    std::function<decltype(shell::AskImageAttributes)> askImageAttributes = shell::AskImageAttributes;
    std::function<decltype(shell::ShowAbout)> showAbout = shell::ShowAbout;
    std::function<decltype(shell::ShowHelp)> showHelp = shell::ShowHelp;
    std::function<decltype(shell::EditScript)> editScript = shell::EditScript;
    // Message boxes: a QMessageBox unless replaced.
    std::function<MessageAnswer(QWidget*, std::string_view, std::string_view, MessageButtons, MessageIcon)>
        showMessage;
};

class QtHost final : public QObject, public Host {
    Q_OBJECT
public:
    static constexpr int kPumpMs = 10;     // events are taken at most this often
    static constexpr int kRepaintMs = 16;  // plotted rows are shown at most this often,
    // the first one repaint gap after a generation starts, and the repaints take at most
    // about a tenth of a generation's time: after one that took t, the next waits at
    // least 9 t (the gap carries on into the next generation).

    QtHost();
    ~QtHost() override;
    void Attach(Program* program, MainWindow* window);

    DialogCalls dialogs;

    // True while a generation, a script or colour cycling runs, or the hourglass shows.
    bool Busy() const;
    // A close of the main window was asked for while busy: the work is stopped and the
    // window closes when it has ended.
    void RequestCloseWhenDone();
    bool CloseWanted() const { return closeWanted_; }
    // The work is over: a stop key it did not take is no stop for the next.
    void DropInput();

    // Host.
    MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons,
                              MessageIcon icon) override;
    void PushBusyCursor() override;
    void PopBusyCursor() override;
    InputEvent TakeInput(AbortMode mode) override;
    bool ScriptStopRequested() override { return closeWanted_; }
    bool StopPending() override;
    void CheckMarksChanged() override;
    void PaletteChanged() override;
    void FunctionRowSelected(int row) override;
    void PicturesChanged() override;
    Surface* OpenDisplay() override;
    Surface* PreviewSurface() override;
    void ShowPreview() override;
    void ShowDisplay() override;
    void FocusMainWindow() override;
    void CloseDisplay() override;
    void OpenPaletteEditor() override;
    void ShowHelp() override;
    void ShowAbout() override;
    void RequestClose() override;
    void EditScript(std::string& scriptPath) override;
    bool StartCycleTimer() override;
    void ShowCycleFrame() override;
    void GenerationStarted(BufferId buffer, int width, int height) override;
    void GenerationEnded(bool stopped) override;
    std::optional<std::string> AskOpenFile(const FileQuestion& q) override;
    std::optional<std::string> AskSaveFile(const FileQuestion& q) override;
    std::optional<std::string> AskSetToSave(const std::vector<std::string>& names) override;
    std::optional<std::string> AskSetToLoad(const std::vector<std::string>& names) override;
    std::optional<int> AskNumber(std::string_view title, std::string_view prompt, int value) override;
    std::optional<pixloom::SizeTexts> AskImageSize(int width, int height) override;

    // Pumps and repaints now if their time has come (the abort check's heartbeat).
    void Heartbeat();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OurWidget(const QObject* o) const;

    Program* p_ = nullptr;
    MainWindow* window_ = nullptr;
    std::deque<InputEvent> input_;
    // Esc or Space pressed during the running generation, not yet given to its abort
    // check (0: none).
    int stopKey_ = 0;
    // The clock is read only every stride_ calls, the stride kept so that reads come
    // about every 0.25 to 1 ms whatever the rate of the checks.
    QElapsedTimer clock_;
    qint64 lastRead_ = 0, lastPump_ = -kPumpMs * 1000000LL, lastRepaint_ = -kRepaintMs * 1000000LL;
    qint64 repaintGap_ = kRepaintMs * 1000000LL;
    int calls_ = 0, stride_ = 1;
    int busyCursors_ = 0;
    bool closeWanted_ = false;
};

}  // namespace pixloom::shell
