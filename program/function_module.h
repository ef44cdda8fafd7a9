// The interface every one of the 27 functions implements.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace pixloom {

struct Program;
class Surface;

// How a function's picture depends on the picture before it. A slice of an animation
// (pixloom-batch --frames) replays the frames before its own without computing pixels
// only where the picture a frame leaves cannot depend on the one before it.
enum class PictureUse {
    Layers,    // reads or keeps pixels of the picture before it, or its draws depend on them
    Replaces,  // writes every pixel through PlotPixel from its place, the parameters and
               // the draws alone: in Normal plot mode nothing of the old picture remains
    Repaints,  // writes every pixel itself whatever the plot mode (the old picture never shows)
};

// The names a script line may give a function: the keys of its fields and of its
// ModeBox, and the ModeBox's mode names (script spelling, in index order).
struct ScriptNames {
    std::vector<std::string_view> keys;
    std::string_view modeKey;  // empty: no mode can be chosen from a script
    std::vector<std::string_view> modes;
};

class FunctionModule {
public:
    virtual ~FunctionModule() = default;

    // The section of the settings file holding its sets, or nullptr (Emboss).
    virtual const char* Section() const = 0;

    virtual void BuildPanel(Program& p) = 0;
    virtual void SetByKey(Program& p, std::string_view key, std::string_view value) = 0;
    // What SetByKey understands, so that a script can be told about a line it ignores.
    virtual ScriptNames Names() const { return {}; }
    // Whether the module's panel has a button of its own with command id; a click on
    // it comes to ModuleCommand.
    virtual bool HasButton(int id) const {
        (void)id;
        return false;
    }
    virtual void ModuleCommand(Program& p, int id) {
        (void)p;
        (void)id;
    }
    virtual void ReadPanel(Program& p) = 0;
    virtual void WritePanel(Program& p) = 0;
    virtual void ClosePanel(Program& p) = 0;
    // buffer is the buffer's bytes, or nullptr when it is absent.
    virtual void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                          int height) = 0;
    virtual void SaveSet(Program& p, std::string_view name) = 0;
    virtual void LoadSet(Program& p, std::string_view name) = 0;
};

}  // namespace pixloom
