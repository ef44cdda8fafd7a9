// The main program's own dialogs, its file dialogs, the About box, the help viewer and
// the script editor. The main window and its Host call these; each is modal on parent.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host.h"

class QWidget;

namespace pixloom::shell {

// "Choose Parameters to Load": nothing when cancelled, Okay without a row, or no names.
std::optional<std::string> AskSetToLoad(QWidget* parent, const std::vector<std::string>& names);
// "Enter Name to Save Parameters Under": the name field's text (at most 29 characters).
std::optional<std::string> AskSetToSave(QWidget* parent, const std::vector<std::string>& names);
// "Image Attributes": the two texts read back (at most 19 characters each) on Okay.
using pixloom::SizeTexts;
std::optional<SizeTexts> AskImageAttributes(QWidget* parent, int width, int height);
// "Value Input" with the title as its caption; the number read back on Okay.
std::optional<int> AskNumber(QWidget* parent, std::string_view title, std::string_view prompt, int value);
// The file dialogs: the full path chosen, or nothing when cancelled.
std::optional<std::string> AskOpenFile(QWidget* parent, const FileQuestion& q);
std::optional<std::string> AskSaveFile(QWidget* parent, const FileQuestion& q);

// The About box ("Pixloom v1.0", caption "Pixloom 1.0").
void ShowAbout(QWidget* parent);
// The help viewer, opened at its index (one viewer; shown again if already open).
void ShowHelp(QWidget* parent);
// "Edit Script...": asks for the name (the caller's ScriptPath is updated) and starts the
// user's text editor on it without waiting. False when cancelled.
bool EditScript(QWidget* parent, std::string& scriptPath);

}  // namespace pixloom::shell
