// The shared body of the function modules. A module states its parameters, panel
// fields, mode list, buttons and record layout as constant tables; this class turns
// them into BuildPanel, ReadPanel, WritePanel, ClosePanel, SetByKey, SaveSet and
// LoadSet. What is left to a module is its Generate and the quirks a table can name.
#pragma once
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program/function_module.h"

namespace pixloom {

struct Program;

enum class FieldKind { Integer, Real };

// A field that is one of the program-wide settings rather than the module's own.
enum class SharedSetting { None, NoiseSeed, Octaves };

struct FieldRow {
    const char* label;  // panel label, e.g. "Noise Seed"
    const char* key;    // script key, compared without regard to case; nullptr: none
    FieldKind kind;
    double initial;  // start value
    int column;      // panel grid place
    int row;
    SharedSetting shared = SharedSetting::None;
};

// A module's drop-down list of modes. Positions are in layout units (X across, Y down).
struct ModeBoxRow {
    const char* key;                     // script key of the mode, e.g. "Mode"; nullptr: none
    std::span<const char* const> items;  // texts shown, in index order
    std::span<const char* const> names;  // script names, in index order
    int initial;
    int left, top, width, height;  // X, Y, X, Y
    const char* caption;           // added with AddPanelLabel
    int captionX;                  // X units
    int captionTop;                // Y units: the line top of the caption
};

// A module's own push button; positions and size in layout units.
struct ButtonRow {
    int id;
    const char* caption;
    int left, top, width, height;  // X, Y, X, Y
};

// What a record field holds.
enum class RecordSource {
    Field,  // the module's field `field`
    Mode,   // the ModeBox index
    WaveType,
    PaletteType,
    ColorCount,
    PaletteSeed,
    NoiseWaveSeed,
    PlotMode,  // the tail
    NoiseSeed,
    Octaves,
    Reserved,  // a value kept only in the record: read when loaded, written back when saved
};

struct RecordField {
    RecordSource source;
    int field = -1;
    // Written as an integer but converted as a decimal real and truncated when read.
    bool readThroughReal = false;
};

// The record's format is the whole printf text ("%2.4lf,%d,..."); its comma-separated
// conversions pair with `fields` one to one. A table whose format and fields differ in
// number, or whose format holds anything but conversions, does not compile.
struct RecordLayout {
    const char* format = nullptr;
    std::span<const RecordField> fields;

    constexpr RecordLayout() = default;
    consteval RecordLayout(const char* f, std::span<const RecordField> r) : format(f), fields(r) {
        size_t conversions = 0;
        for (const char* c = f; c && *c; ++c) {
            if (c == f || c[-1] == ',') {
                if (*c != '%') throw "each conversion of a record's format starts with %";
                ++conversions;
            }
        }
        if (conversions != r.size()) throw "a record's format and its fields differ in number";
    }
};

struct ModuleTable {
    const char* section;               // nullptr: the module stores no sets
    std::span<const FieldRow> fields;  // in creation order: field i is slot i
    const ModeBoxRow* modeBox = nullptr;
    std::span<const ButtonRow> buttons;
    RecordLayout record{};
};

// Shorthands for record tables.
constexpr RecordField RecField(int field, bool readThroughReal = false) {
    return {RecordSource::Field, field, readThroughReal};
}
#define PIXLOOM_RECORD_TAIL                                                                      \
    ::pixloom::RecordField{::pixloom::RecordSource::WaveType},                                   \
        ::pixloom::RecordField{::pixloom::RecordSource::PaletteType},                            \
        ::pixloom::RecordField{::pixloom::RecordSource::ColorCount},                             \
        ::pixloom::RecordField{::pixloom::RecordSource::PaletteSeed},                            \
        ::pixloom::RecordField{::pixloom::RecordSource::NoiseWaveSeed}, ::pixloom::RecordField { \
        ::pixloom::RecordSource::PlotMode                                                        \
    }

class TableModule : public FunctionModule {
public:
    explicit TableModule(const ModuleTable& table);

    const char* Section() const override { return table_.section; }
    bool HasButton(int id) const override;
    void BuildPanel(Program& p) override;
    void SetByKey(Program& p, std::string_view key, std::string_view value) override;
    ScriptNames Names() const override;
    void ReadPanel(Program& p) override;
    void WritePanel(Program& p) override;
    void ClosePanel(Program& p) override;
    void SaveSet(Program& p, std::string_view name) override;
    void LoadSet(Program& p, std::string_view name) override;

    const ModuleTable& Table() const { return table_; }
    // The record this module would store now (after ReadPanel), without storing it.
    std::string FormatRecord(const Program& p) const;
    // Sets the parameters from a record's text; true when the record carries the tail.
    bool ApplyRecord(Program& p, std::string_view record);

    // Parameter values, for Generate and for tests.
    double Real(int field) const { return values_[static_cast<size_t>(field)]; }
    int16_t Int(const Program& p, int field) const;
    int Mode() const { return mode_; }
    void SetReal(int field, double value) { values_[static_cast<size_t>(field)] = value; }
    void SetInt(Program& p, int field, int16_t value);
    void SetMode(int mode) { mode_ = mode; }

protected:
    // Finds a field by its script key; -1 when none.
    int FieldByKey(std::string_view key) const;
    bool PanelIsOurs(const Program& p) const;

private:
    const ModuleTable& table_;
    std::vector<double> values_;  // integers are held exactly as doubles
    int mode_ = 0;
    double reserved_ = 0;  // RecordSource::Reserved
};

// Refusals shared by every store of a set: names with a comma, "count", "names", and
// sizes the section's lists cannot hold. Empty when the name may be stored.
std::string CheckSetName(std::string_view name);

}  // namespace pixloom
