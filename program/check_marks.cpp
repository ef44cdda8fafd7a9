#include "program/check_marks.h"

#include "engine/command_ids.h"
#include "program/program.h"

namespace pixloom {

bool CheckMarked(const GlobalSettings& g, int id) {
    // Each group clears its whole range, which is wider than its items.
    if (id >= kCmdGray && id <= 313) return id == kCmdGray + g.PaletteType;
    if (id >= kCmdWaveFirst && id <= 413) return id == kCmdWaveFirst + g.WaveType;
    if (id >= kCmdPlotFirst && id <= kCmdPlotLast) return id == kCmdPlotFirst + g.PlotMode;
    if (id == kCmdRealtimePlot) return g.RealtimePlot;
    return false;
}

void UpdateCheckMarks(Program& p) { p.host.CheckMarksChanged(); }

}  // namespace pixloom
