#include "generators/registry.h"

#include <iterator>

#include "engine/function_list.h"
#include "program/program.h"

namespace pixloom {
namespace {

struct Entry {
    FunctionNumber currentFunction;
    std::unique_ptr<FunctionModule> (*make)();
    // How its picture depends on the one before it: whether a slice of an animation may
    // replay its frames without computing pixels.
    PictureUse picture;
};

constexpr PictureUse kLayers = PictureUse::Layers;
constexpr PictureUse kReplaces = PictureUse::Replaces;
constexpr PictureUse kRepaints = PictureUse::Repaints;

// In list order. Layers: Parkay leaves the columns and rows beyond its whole blocks;
// Plasma's draws depend on the pixels it reads back; Meander and the five filters
// read the picture.
constexpr Entry kModules[] = {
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
static_assert(std::size(kModules) == 27, "one module per function of the list");

}  // namespace

void InstallModules(Program& p) {
    for (const Entry& e : kModules) {
        p.modules[static_cast<size_t>(e.currentFunction)] = e.make();
        p.pictureUse[static_cast<size_t>(e.currentFunction)] = e.picture;
    }
}

}  // namespace pixloom
