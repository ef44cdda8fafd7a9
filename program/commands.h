// The main window's commands, carried out by the engine: every menu item, button,
// accelerator and key of the main window, for the window, the scripts and the tests
// alike.
//
// How a window uses this file:
//   - Menu items, buttons and accelerators: on activation call RunCommand(p, id) with
//     the id of engine/command_ids.h (kAccelerators lists the Alt+letter keys). The
//     engine asks its questions through the Host (AskOpenFile, AskNumber, AskImageSize,
//     ...) and does the rest; what only a window can do comes back as a Host call
//     (OpenPaletteEditor, ShowHelp, ShowAbout, RequestClose, EditScript, CloseDisplay,
//     OpenDisplay/ShowDisplay for View). 203, 1001 and 1010 run the generation before
//     RunCommand returns; a window that wants them posted queues the call itself.
//   - The function list: SelectFunctionRow(p, row) when the selection changes.
//   - Keys of the main window (and those the display window forwards): KeyDown and
//     KeyUp with the codes of InputEvent::Key ('U' for U); pointer moves over the
//     main window: PointerMoved; activation changes: ActivationChanged.
//   - Menu state: CommandChecked(p, id) for each checkable item, read again whenever
//     Host::CheckMarksChanged arrives; CommandEnabled(p, id) says whether RunCommand
//     would act now (it refuses everything while a generation, colour cycling or a
//     script runs, so the event pump cannot start a second operation inside one).
//   - Closing the main window: ShutDown (engine/generation.h) after RequestClose or
//     any other close.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/choice_names.h"
#include "engine/command_ids.h"

namespace pixloom {

struct GlobalSettings;
struct Program;

// One row of the command table: a command, or a range of them named by a list of
// choices (the palette kinds, wave types, plot modes) or by the module's buttons. Every
// command is enabled exactly when the program is not busy (Program::Busy).
struct CommandRow {
    int first, last;                       // the ids it covers
    std::string_view name;                 // as engine/command_ids.h names it, without kCmd
    std::string_view text;                 // the menu item's or button's text, for a single command
    std::span<const ChoiceNames> choices;  // a range's texts, by id - first
    // Whether the item carries a check mark under these settings; nullptr: not checkable.
    bool (*checked)(const GlobalSettings& g, int id);
    void (*run)(Program& p, int id);
};

// The table, in id order; menus, buttons, dispatch and check marks all read it.
std::span<const CommandRow> Commands();
// The row covering id, or nullptr when id is no command.
const CommandRow* FindCommand(int id);
// The text the menu item or button of command id shows (empty for none).
std::string_view CommandText(int id);

// Carries out command id (101..999, 1001..1053, 1100, 7000..7999; 1000 is SelectFunctionRow).
// False when id is no command, or when it is refused (see CommandEnabled).
bool RunCommand(Program& p, int id);

// True when id is a command and RunCommand would act on it now: no generation, no
// colour cycling and no script runs.
bool CommandEnabled(const Program& p, int id);

// Whether menu item id carries a check mark now.
bool CommandChecked(const Program& p, int id);

// The function list's selection changed to row (command 1000): "last" is stored and
// the function of that row opened. False when refused.
bool SelectFunctionRow(Program& p, int row);

// A key-down in the main window. While a generation runs, Esc and Space ask it to
// stop; while colour cycling runs, Tab, Esc and Space end it; otherwise Tab starts
// cycling, Shift is remembered, Esc closes the display window, U undoes and F1 opens
// the help. True when the key did something.
bool KeyDown(Program& p, int key);
// A key-up: Shift released.
void KeyUp(Program& p, int key);
// The pointer moved over the main window to x: PointerX and the cycling delay.
void PointerMoved(Program& p, int x);
// The main window was activated or deactivated: Shift counts as released.
void ActivationChanged(Program& p);

// The settings behind the Wave Type and Plot Mode menus, as the menus and the scripts
// set them: the value stored, then the check marks.
void ChooseWaveType(Program& p, int16_t type);
void ChoosePlotMode(Program& p, int16_t mode);

// The accelerators: Alt with the letter gives the command.
struct Accelerator {
    char letter;
    int command;
};
inline constexpr std::array<Accelerator, 7> kAccelerators = {{
    {'P', kCmdEditPalette},
    {'V', kCmdPreview},
    {'L', kCmdLoadParameters},
    {'D', kCmdView},
    {'G', kCmdGenerate},
    {'U', kCmdUndo},
    {'S', kCmdSaveParameters},
}};

}  // namespace pixloom
