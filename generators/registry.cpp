#include "generators/registry.h"

#include "engine/program.h"

namespace pixloom {
namespace {

struct Entry {
    int currentFunction;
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
    {2, MakeCrossWaves, kReplaces}, {3, MakeFlow, kReplaces},     {4, MakeHarmony, kReplaces},
    {5, MakeHarmonyN, kReplaces},   {6, MakeRadial, kReplaces},   {7, MakeFlower, kReplaces},
    {9, MakeClouds, kReplaces},     {10, MakeFire, kReplaces},    {11, MakeMarble, kReplaces},
    {12, MakeParkay, kLayers},      {13, MakeSwirl, kReplaces},   {14, MakeWood, kReplaces},
    {16, MakeBubbles, kReplaces},   {17, MakeCircles, kReplaces}, {18, MakeCuts, kRepaints},
    {19, MakeMeander, kLayers},     {20, MakeNoiz, kReplaces},    {21, MakeNoiz2, kReplaces},
    {22, MakePlasma, kLayers},      {23, MakeStatic, kReplaces},  {24, MakeStreaks, kReplaces},
    {25, MakeWaterfall, kReplaces}, {27, MakeBlur, kLayers},      {28, MakeEmboss, kLayers},
    {29, MakeMatrix3, kLayers},     {30, MakeScramble, kLayers},  {31, MakeTrimEdges, kLayers},
};

}  // namespace

void InstallModules(Program& p) {
    for (const Entry& e : kModules) {
        p.modules[static_cast<size_t>(e.currentFunction)] = e.make();
        p.pictureUse[static_cast<size_t>(e.currentFunction)] = e.picture;
    }
}

}  // namespace pixloom
