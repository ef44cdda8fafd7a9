// The interface every one of the 27 functions implements.
#pragma once
#include <cstdint>
#include <string_view>

namespace pixloom {

struct Program;
class Surface;

class FunctionModule {
public:
    virtual ~FunctionModule() = default;

    // The section of the settings file holding its sets, or nullptr (Emboss).
    virtual const char* Section() const = 0;

    virtual void BuildPanel(Program& p) = 0;
    virtual void SetByKey(Program& p, std::string_view key, std::string_view value) = 0;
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
