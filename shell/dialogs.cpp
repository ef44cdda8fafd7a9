// Placeholder bodies until the dialogs are built.
#include "shell/dialogs.h"

namespace pixloom::shell {

std::optional<std::string> AskSetToLoad(QWidget*, const std::vector<std::string>&) {
    return std::nullopt;
}
std::optional<std::string> AskSetToSave(QWidget*, const std::vector<std::string>&) {
    return std::nullopt;
}
std::optional<SizeTexts> AskImageAttributes(QWidget*, int, int) { return std::nullopt; }
std::optional<int> AskNumber(QWidget*, std::string_view, std::string_view, int) {
    return std::nullopt;
}
std::optional<std::string> AskOpenFile(QWidget*, const FileQuestion&) { return std::nullopt; }
std::optional<std::string> AskSaveFile(QWidget*, const FileQuestion&) { return std::nullopt; }
void ShowAbout(QWidget*) {}
void ShowHelp(QWidget*) {}
bool EditScript(QWidget*, std::string&) { return false; }

}  // namespace pixloom::shell
