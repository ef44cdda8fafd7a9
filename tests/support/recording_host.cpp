/*
 * Logs what the engine asks before looking for an answer, so a test can check a question even when
 * nothing was queued for it. Queued answers are consumed in call order and are not matched to the
 * question, so a test must fill each queue in the order the calls will come.
 */
#include "support/recording_host.h"

namespace pixloom::test {

MessageAnswer RecordingHost::ShowMessage(std::string_view text, std::string_view caption,
                                         MessageButtons buttons, MessageIcon icon) {
    messages.push_back({std::string(text), std::string(caption), buttons, icon});
    // A queued answer is returned as it stands, even if the buttons shown do not offer it.
    if (!answers.empty()) {
        const MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    if (buttons == MessageButtons::YesNoDefaultNo) return MessageAnswer::No;
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes
                                                                                      : MessageAnswer::Ok;
}

InputEvent RecordingHost::TakeInput(AbortMode mode) {
    inputChecks.push_back(mode);
    if (input.empty()) return {};
    const InputEvent e = input.front();
    input.pop_front();
    return e;
}

template <typename T>
static std::optional<T> Take(std::deque<std::optional<T>>& queue) {
    // A queued nullopt also reads as a cancel but uses up its entry: {nullopt, "a"} cancels the
    // first question and answers the second with "a".
    if (queue.empty()) return std::nullopt;
    auto a = queue.front();
    queue.pop_front();
    return a;
}

std::optional<std::string> RecordingHost::AskOpenFile(const FileQuestion& q) {
    fileQuestions.push_back(q);
    return Take(fileAnswers);
}
std::optional<std::string> RecordingHost::AskSaveFile(const FileQuestion& q) {
    fileQuestions.push_back(q);
    // Shares its queue and log with AskOpenFile, so an open followed by a save takes the first two
    // entries.
    return Take(fileAnswers);
}
std::optional<std::string> RecordingHost::AskSetToSave(const std::vector<std::string>& names) {
    setQuestions.push_back(names);
    return Take(setAnswers);
}
std::optional<std::string> RecordingHost::AskSetToLoad(const std::vector<std::string>& names) {
    setQuestions.push_back(names);
    return Take(setAnswers);
}
std::optional<int> RecordingHost::AskNumber(std::string_view title, std::string_view prompt, int value) {
    (void)value;
    // The offered value is not logged, so a test cannot check it here.
    numberQuestions.push_back(std::string(title) + ": " + std::string(prompt));
    return Take(numberAnswers);
}

std::optional<SizeTexts> RecordingHost::AskImageSize(int width, int height) {
    sizeQuestions.push_back(std::to_string(width) + " x " + std::to_string(height));
    return Take(sizeAnswers);
}

}  // namespace pixloom::test
