// Storing and recalling named parameter sets of the current function: the two name
// questions and the custom palette offers that follow them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixloom {

struct Program;

// The first "count" names of a section's "names" list, in stored order.
std::vector<std::string> RegisteredSetNames(Program& p, std::string_view section);

// The Save question: lists the registered names and returns the name typed or picked
// (at most 29 characters, possibly empty), or nothing when cancelled.
std::optional<std::string> AskSetToSave(Program& p, std::string_view section);
// The Load question: nothing, without asking, when no names are registered.
std::optional<std::string> AskSetToLoad(Program& p, std::string_view section);

// "Save Parameters..." and "Load Parameters..." for function n.
void SaveParameters(Program& p, int n);
void LoadParameters(Program& p, int n);

}  // namespace pixloom
