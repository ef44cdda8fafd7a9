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

void RunGeneration(Program& p, Surface* surface, BufferId buffer, int x0, int y0, int width, int height);
bool AbortCheck(Program& p);
void PreviewRequest(Program& p);
void GenerateRequest(Program& p);

// What the main window's creation does: buffers, IndexScale, the clock seed, palette.
void StartUp(Program& p, uint16_t clockSeconds);
// The start-up request: "Last" from the settings file, then OpenFunction.
void StartUpRequest(Program& p);
// Closing the main window: "Last" written, the panel closed, buffers released.
void ShutDown(Program& p);

}  // namespace pixloom
