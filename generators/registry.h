// The function modules and the table that installs them into a Program.
#pragma once
#include <memory>
#include <span>

#include "engine/function_list.h"

#include "program/function_module.h"

namespace pixloom {

// Each factory hands its caller a newly made module as an owning pointer to the base type, so code
// using these declarations needs no concrete module class. InstallModules calls them through a
// table in the source file that pairs a function number with a factory and a picture use, and
// stores both at that number's index in the Program. Program is taken only by reference, so its
// forward declaration is enough here.
struct Program;

// One function of the program: where the list shows it, how its module is made, and how
// its picture depends on the one before it (whether a slice of an animation may replay
// its frames without computing pixels).
struct RegisteredFunction {
    FunctionNumber number;  // CurrentFunction
    std::unique_ptr<FunctionModule> (*make)();
    PictureUse picture;
};

// Every function, in list order. Whatever enumerates the functions (installing them,
// the tests and benchmarks that cover each one) reads this table.
std::span<const RegisteredFunction> RegisteredFunctions();

// Creates every module in its list place (CurrentFunction).
void InstallModules(Program& p);

}  // namespace pixloom
