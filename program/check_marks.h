// The check marks of the main window's menu: one palette kind, one wave type, one
// plot mode, and Realtime Plot.
#pragma once

namespace pixloom {

struct GlobalSettings;
struct Program;

// Whether menu item id carries a check mark under these settings: 301 + PaletteType,
// 401 + WaveType, 701 + PlotMode, and 950 while RealtimePlot is on.
bool CheckMarked(const GlobalSettings& g, int id);

// Tells the window that the marks may have changed (Host::CheckMarksChanged). Every
// change of PaletteType, WaveType, PlotMode or RealtimePlot is followed by this call.
void UpdateCheckMarks(Program& p);

}  // namespace pixloom
