// A Host without a window, for pixloom-batch and the benchmarks: every question is
// cancelled, a message takes its first button, and both views are one surface that
// shows nothing. A subclass shows what it wants to (messages, progress).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host.h"
#include "engine/surface.h"

namespace pixloom {

class HeadlessHost : public Host {
public:
    MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons,
                              MessageIcon icon) override {
        (void)text;
        (void)caption;
        (void)icon;
        if (buttons == MessageButtons::YesNoDefaultNo) return MessageAnswer::No;
        return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes
                                                                                          : MessageAnswer::Ok;
    }
    Surface* OpenDisplay() override { return &surface_; }
    Surface* PreviewSurface() override { return &surface_; }
    std::optional<std::string> AskOpenFile(const FileQuestion&) override { return std::nullopt; }
    std::optional<std::string> AskSaveFile(const FileQuestion&) override { return std::nullopt; }
    std::optional<std::string> AskSetToSave(const std::vector<std::string>&) override { return std::nullopt; }
    std::optional<std::string> AskSetToLoad(const std::vector<std::string>&) override { return std::nullopt; }
    std::optional<int> AskNumber(std::string_view, std::string_view, int) override { return std::nullopt; }

private:
    NullSurface surface_;
};

}  // namespace pixloom
