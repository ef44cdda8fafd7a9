/*
 * Ties each function number to the factory that builds its module and to the way its picture
 * depends on the one before. The table is fixed at compile time, and an assertion holds its length
 * to the number of functions in the list. InstallModules walks it once to fill two arrays of the
 * Program, both indexed by function number; other code can read the same entries through
 * RegisteredFunctions.
 */
#include "generators/registry.h"

#include <iterator>

#include "engine/function_list.h"
#include "program/program.h"

namespace pixloom {

// Each generators/*.cpp makes its module.
std::unique_ptr<FunctionModule> MakeCrossWaves();
// The definitions sit in pixloom but outside the unnamed namespace of their files; a name that
// differs from the one here shows up only at link time.
std::unique_ptr<FunctionModule> MakeFlow();
std::unique_ptr<FunctionModule> MakeHarmony();
std::unique_ptr<FunctionModule> MakeHarmonyN();
std::unique_ptr<FunctionModule> MakeRadial();
std::unique_ptr<FunctionModule> MakeFlower();
std::unique_ptr<FunctionModule> MakeClouds();
std::unique_ptr<FunctionModule> MakeFire();
std::unique_ptr<FunctionModule> MakeMarble();
std::unique_ptr<FunctionModule> MakeParkay();
std::unique_ptr<FunctionModule> MakeSwirl();
std::unique_ptr<FunctionModule> MakeWood();
std::unique_ptr<FunctionModule> MakeBubbles();
std::unique_ptr<FunctionModule> MakeCircles();
std::unique_ptr<FunctionModule> MakeCuts();
std::unique_ptr<FunctionModule> MakeMeander();
std::unique_ptr<FunctionModule> MakeNoiz();
std::unique_ptr<FunctionModule> MakeNoiz2();
std::unique_ptr<FunctionModule> MakePlasma();
std::unique_ptr<FunctionModule> MakeStatic();
std::unique_ptr<FunctionModule> MakeStreaks();
std::unique_ptr<FunctionModule> MakeWaterfall();
std::unique_ptr<FunctionModule> MakeBlur();
std::unique_ptr<FunctionModule> MakeEmboss();
std::unique_ptr<FunctionModule> MakeMatrix3();
std::unique_ptr<FunctionModule> MakeScramble();
std::unique_ptr<FunctionModule> MakeTrimEdges();

namespace {

// A generator that begins to read or skip pixels needs its value in the table changed too, since
// the replay of animation frames relies on it.
constexpr PictureUse kLayers = PictureUse::Layers;
constexpr PictureUse kReplaces = PictureUse::Replaces;
constexpr PictureUse kRepaints = PictureUse::Repaints;

// In list order. Layers: Parkay leaves the columns and rows beyond its whole blocks;
// Plasma's draws depend on the pixels it reads back; Meander and the five filters
// read the picture.
constexpr RegisteredFunction kModules[] = {
    {kCrossWaves, MakeCrossWaves, kReplaces},
    {kFlow, MakeFlow, kReplaces},
    {kHarmony, MakeHarmony, kReplaces},
    {kHarmonyN, MakeHarmonyN, kReplaces},
    {kRadial, MakeRadial, kReplaces},
    {kFlower, MakeFlower, kReplaces},
    {kClouds, MakeClouds, kReplaces},
    {kFire, MakeFire, kReplaces},
    {kMarble, MakeMarble, kReplaces},
    {kParkay, MakeParkay, kLayers},
    {kSwirl, MakeSwirl, kReplaces},
    {kWood, MakeWood, kReplaces},
    {kBubbles, MakeBubbles, kReplaces},
    {kCircles, MakeCircles, kReplaces},
    {kCuts, MakeCuts, kRepaints},
    {kMeander, MakeMeander, kLayers},
    {kNoiz, MakeNoiz, kReplaces},
    {kNoiz2, MakeNoiz2, kReplaces},
    {kPlasma, MakePlasma, kLayers},
    {kStatic, MakeStatic, kReplaces},
    {kStreaks, MakeStreaks, kReplaces},
    {kWaterfall, MakeWaterfall, kReplaces},
    {kBlur, MakeBlur, kLayers},
    {kEmboss, MakeEmboss, kLayers},
    {kMatrix3, MakeMatrix3, kLayers},
    {kScramble, MakeScramble, kLayers},
    {kTrimEdges, MakeTrimEdges, kLayers},
};
// One module for each function of the list.
static_assert([] {
    int functions = 0;
    // List rows count from 1, and a row that is no function adds nothing. Only the totals are
    // compared, so giving each entry a number of its own is left to whoever edits the table.
    for (int n = 1; n <= kFunctionRows; ++n) functions += IsFunction(n);
    return functions;
}() == static_cast<int>(std::size(kModules)));

}  // namespace

// The span views a constant array with static lifetime, so callers may keep it and own nothing.
std::span<const RegisteredFunction> RegisteredFunctions() { return kModules; }

void InstallModules(Program& p) {
    for (const RegisteredFunction& e : kModules) {
        // The slot comes from the function number, not from the position in the table; an entry
        // repeating a number would replace the earlier module.
        p.modules[static_cast<size_t>(e.number)] = e.make();
        p.pictureUse[static_cast<size_t>(e.number)] = e.picture;
    }
}

}  // namespace pixloom
