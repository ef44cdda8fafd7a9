// Opening, closing and running the current function; the abort check; start-up and
// shutdown of the image program.
#pragma once
#include <cstdint>

#include "engine/buffers.h"

namespace pixloom {

struct Program;
class Surface;

void OpenFunction(Program& p, int n);
void CloseFunction(Program& p, int n);
void SaveLastSet(Program& p, int n);
// The user selected another row of the list: "last" is stored, then the switch.
void SwitchFunction(Program& p, int n);

// The generation driver: the current function generates into buffer, drawing on
// surface. Refused (nothing happens) while another generation runs.
void RunGeneration(Program& p, Surface* surface, BufferId buffer, int x0, int y0, int width, int height);
bool AbortCheck(Program& p);

// A generator has plotted rows first..last of its buffer (row 0 at the bottom) since
// its last report, and done rows' worth of the height are finished; called before each
// abort check. Row by row from the bottom, done is last + 1.
void ReportRows(Program& p, int first, int last, int done);
inline void ReportRows(Program& p, int first, int last) { ReportRows(p, first, last, last + 1); }

// The window is about to destroy surface: a generation drawing on it goes on into its
// buffer and shows nothing more. Nothing happens for any other surface.
void SurfaceLost(Program& p, Surface* surface);
void PreviewRequest(Program& p);
void GenerateRequest(Program& p);
// A generation of the full image that changes all a generation changes but the pixels:
// the module runs without a buffer or a surface, so its draws, its settings and the
// Noize profile end as after GenerateRequest while the image keeps what it had.
void ReplayGeneration(Program& p);

// What the main window's creation does: buffers, IndexScale, the clock seed, palette.
void StartUp(Program& p, uint16_t clockSeconds);
// The start-up request: "Last" from the settings file, then OpenFunction.
void StartUpRequest(Program& p);
// Closing the main window: "Last" written, the panel closed, buffers released. Refused
// (false) while a generation runs: the window closes once it has ended.
bool ShutDown(Program& p);

}  // namespace pixloom
