// The 27 function modules and the table that installs them into a Program.
#pragma once
#include <memory>

#include "program/function_module.h"

namespace pixloom {

struct Program;

std::unique_ptr<FunctionModule> MakeCrossWaves();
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

// Creates every module in its list place (CurrentFunction).
void InstallModules(Program& p);

}  // namespace pixloom
