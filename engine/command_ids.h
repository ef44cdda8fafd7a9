// The ids of the main window's commands: its menu items, its buttons and the list.
#pragma once

namespace pixloom {

enum CommandId : int {
    // File
    kCmdLoadImage = 101,
    kCmdSaveImage = 102,
    kCmdLoadParameters = 103,
    kCmdSaveParameters = 104,
    kCmdExit = 199,
    // Image
    kCmdImageAttributes = 201,
    kCmdView = 202,
    kCmdGenerate = 203,
    // Palette: 301 + PaletteType for the kinds
    kCmdGray = 301,
    kCmdBlue = 302,
    kCmdCyan = 303,
    kCmdGreen = 304,
    kCmdYellow = 305,
    kCmdRed = 306,
    kCmdMagenta = 307,
    kCmdFractal1 = 308,
    kCmdFractal2 = 309,
    kCmdFractal4 = 310,
    kCmdCustom = 311,
    // Wave Type: 401 + WaveType
    kCmdWaveFirst = 401,
    kCmdNoize = 410,
    kCmdWaveLast = 411,
    // Edit
    kCmdUndo = 501,
    // File, scripts
    kCmdRunScript = 666,
    kCmdEditScript = 667,
    // Plot Mode: 701 + PlotMode
    kCmdPlotFirst = 701,
    kCmdPlotLast = 707,
    // Palette, submenu Custom
    kCmdReversePalette = 852,
    kCmdInvertPalette = 853,
    kCmdLoadPalette = 854,
    kCmdSavePalette = 855,
    kCmdEditPalette = 899,
    // Help
    kCmdHelpIndex = 901,
    // Plot Mode
    kCmdRealtimePlot = 950,
    // Help
    kCmdAbout = 999,
    // The function list and the buttons
    kCmdFunctionList = 1000,
    kCmdPreview = 1001,
    kCmdPreviewLarger = 1002,
    kCmdPreviewSmaller = 1003,
    kCmdFractalize = 1004,
    kCmdSeedUp = 1005,
    kCmdSeedDown = 1006,
    kCmdGenerateButton = 1010,
    kCmdDisplay = 1011,
    kCmdUndoButton = 1050,
    kCmdLoadParamsButton = 1051,
    kCmdSaveParamsButton = 1052,
    kCmdEditPaletteButton = 1053,
    // Additions of this program's own, beside the File menu's Save Image...
    kCmdSaveCycle = 1100,  // Save Colour Cycle...: the cycling colours as an animated GIF
    // The buttons of the parameter panel
    kCmdModuleFirst = 7000,
    kCmdModuleLast = 7999,
};

}  // namespace pixloom
