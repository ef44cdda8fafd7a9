// A Host for tests: records every message and notification, answers questions from
// queues the test fills, and feeds abort-check input from a queue.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/surface.h"

namespace pixloom::test {

// A surface that remembers what was drawn on it.
class RecordingSurface : public Surface {
public:
    struct Pixel {
        int x, y;
        int index;
        int r, g, b;
    };  // index -1 for an RGB pixel
    void SetPixelIndex(int x, int y, uint8_t index) override { pixels.push_back({x, y, index, 0, 0, 0}); }
    void SetPixelRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) override {
        pixels.push_back({x, y, -1, r, g, b});
    }
    void FillRect(int l, int t, int r, int b, uint8_t index) override {
        rects.push_back({l, t, r, b, index});
    }
    struct Rect {
        int left, top, right, bottom, index;
    };
    std::vector<Pixel> pixels;
    std::vector<Rect> rects;
};

class RecordingHost : public Host {
public:
    struct Message {
        std::string text, caption;
        MessageButtons buttons;
        MessageIcon icon;
    };

    MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons,
                              MessageIcon icon) override;
    void PushBusyCursor() override {
        ++busyDepth;
        ++busyPushes;
    }
    void PopBusyCursor() override { --busyDepth; }
    InputEvent TakeInput(AbortMode mode) override;
    void CheckMarksChanged() override { ++checkMarkUpdates; }
    void PaletteChanged() override { ++paletteChanges; }
    void FunctionRowSelected(int row) override { selectedRow = row; }
    void PicturesChanged() override { ++pictureRedraws; }
    Surface* OpenDisplay() override {
        ++displayOpens;
        return &display;
    }
    Surface* PreviewSurface() override { return &preview; }
    void ShowPreview() override { windowCalls.push_back("ShowPreview"); }
    void ShowDisplay() override { windowCalls.push_back("ShowDisplay"); }
    void FocusMainWindow() override { windowCalls.push_back("FocusMainWindow"); }
    void CloseDisplay() override { windowCalls.push_back("CloseDisplay"); }
    void OpenPaletteEditor() override { windowCalls.push_back("OpenPaletteEditor"); }
    void ShowHelp() override { windowCalls.push_back("ShowHelp"); }
    void ShowAbout() override { windowCalls.push_back("ShowAbout"); }
    void RequestClose() override { windowCalls.push_back("RequestClose"); }
    void EditScript(std::string& scriptPath) override { windowCalls.push_back("EditScript " + scriptPath); }
    void GenerationStarted(BufferId buffer, int width, int height) override {
        events.push_back({'S', buffer == BufferId::Image ? 0 : 1, width, height});
        if (generationStarted) generationStarted(buffer);
    }
    void RowsPlotted(int first, int last, int done) override { events.push_back({'R', first, last, done}); }
    void GenerationEnded(bool stopped) override { events.push_back({'E', stopped ? 1 : 0, 0, 0}); }
    void ShowCycleFrame() override { ++cycleFrames; }
    void CyclingWait(int units) override { waits.push_back(units); }
    std::optional<std::string> AskOpenFile(const FileQuestion& q) override;
    std::optional<std::string> AskSaveFile(const FileQuestion& q) override;
    std::optional<std::string> AskSetToSave(const std::vector<std::string>& names) override;
    std::optional<std::string> AskSetToLoad(const std::vector<std::string>& names) override;
    std::optional<int> AskNumber(std::string_view title, std::string_view prompt, int value) override;
    std::optional<SizeTexts> AskImageSize(int width, int height) override;

    // What happened.
    struct Event {
        char kind;  // 'S' started (a: 0 image, 1 preview; b, c: width, height),
                    // 'R' rows a..b plotted with c done, 'E' ended (a: 1 when stopped)
        int a, b, c;
    };
    std::vector<Event> events;
    std::vector<Message> messages;
    std::vector<FileQuestion> fileQuestions;
    std::vector<std::vector<std::string>> setQuestions;
    std::vector<std::string> numberQuestions;
    std::vector<AbortMode> inputChecks;
    std::vector<int> waits;
    // The window's side of commands, in order: "ShowHelp", "EditScript <path>", ...
    std::vector<std::string> windowCalls;
    std::vector<std::string> sizeQuestions;  // "width x height" shown
    int busyDepth = 0, busyPushes = 0, checkMarkUpdates = 0, paletteChanges = 0;
    int pictureRedraws = 0, displayOpens = 0, cycleFrames = 0, selectedRow = -1;

    // Answers, taken front first; an empty queue answers with the default (Ok / Yes,
    // No for YesNoDefaultNo, or a cancelled question).
    std::deque<MessageAnswer> answers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::string>> setAnswers;
    std::deque<std::optional<int>> numberAnswers;
    std::deque<std::optional<SizeTexts>> sizeAnswers;
    std::deque<InputEvent> input;
    // Called as each generation starts (to press a key during it, say).
    std::function<void(BufferId)> generationStarted;

    RecordingSurface display;
    RecordingSurface preview;
};

}  // namespace pixloom::test
