#include "generators/registry.h"

#include "engine/program.h"

namespace pixloom {
namespace {

struct Entry {
    int currentFunction;
    std::unique_ptr<FunctionModule> (*make)();
};

// In list order.
constexpr Entry kModules[] = {
    {2, MakeCrossWaves}, {3, MakeFlow},       {4, MakeHarmony},  {5, MakeHarmonyN}, {6, MakeRadial},
    {7, MakeFlower},     {9, MakeClouds},     {10, MakeFire},    {11, MakeMarble},  {12, MakeParkay},
    {13, MakeSwirl},     {14, MakeWood},      {16, MakeBubbles}, {17, MakeCircles}, {18, MakeCuts},
    {19, MakeMeander},   {20, MakeNoiz},      {21, MakeNoiz2},   {22, MakePlasma},  {23, MakeStatic},
    {24, MakeStreaks},   {25, MakeWaterfall}, {27, MakeBlur},    {28, MakeEmboss},  {29, MakeMatrix3},
    {30, MakeScramble},  {31, MakeTrimEdges},
};

}  // namespace

void InstallModules(Program& p) {
    for (const Entry& e : kModules) p.modules[static_cast<size_t>(e.currentFunction)] = e.make();
}

}  // namespace pixloom
