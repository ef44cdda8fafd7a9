/*
 * Carries a module's parameters between the panel, script keys and text records, guided by the
 * module's constant table. The values live in this object, except that shared fields read and
 * write the program's settings through Int and SetInt. BuildPanel claims the panel; ReadPanel and
 * WritePanel do nothing while another module owns it. SaveSet goes from panel to FormatRecord to
 * the settings file, and LoadSet goes from the file through ApplyRecord back to the panel. Both
 * directions follow the same format string and field list, so a change to a layout also changes
 * how stored records are read.
 */
#include "program/table_module.h"

#include "program/check_marks.h"
#include "base/number_text.h"
#include "program/program.h"
#include "program/program_palette.h"
#include "base/profile.h"

namespace pixloom {
namespace {

// SaveSet refuses a longer record, while LoadSet cuts one down to this length.
constexpr size_t kRecordLimit = 255;  // a record is read into 256 characters
constexpr size_t kNamesLimit = 1023;  // "names" is read into 1024 characters

// The defaults describe a bare integer conversion; 6 is also the precision printf uses when a
// conversion gives none.
struct Conversion {
    bool real = false;
    int width = 0;
    int precision = 6;
};

// "%2.4lf" -> real, width 2, precision 4; "%d" -> integer.
Conversion ParseConversion(std::string_view spec) {
    Conversion c;
    size_t i = spec.find('%');
    // Text without a % is treated as a plain integer conversion of width 0.
    if (i == std::string_view::npos) return c;
    ++i;
    while (i < spec.size() && spec[i] >= '0' && spec[i] <= '9') c.width = c.width * 10 + (spec[i++] - '0');
    if (i < spec.size() && spec[i] == '.') {
        ++i;
        // A dot without digits means precision 0, as in printf, so the default 6 has to go before
        // digits are gathered.
        c.precision = 0;
        while (i < spec.size() && spec[i] >= '0' && spec[i] <= '9')
            c.precision = c.precision * 10 + (spec[i++] - '0');
    }
    while (i < spec.size() && spec[i] == 'l') ++i;
    c.real = i < spec.size() && (spec[i] == 'f' || spec[i] == 'F');
    return c;
}

// Keeps empty parts so that positions still match the record's fields: "5,,7" gives three parts
// and an empty text gives one. The parts are views into the argument, which must outlive them.
std::vector<std::string_view> SplitCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

// Right-aligns as a printf width does: "7" at width 3 becomes two blanks and "7". Longer text is
// never cut.
std::string Pad(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

// Gives FormatRecord and ApplyRecord one shared mapping from source to setting. The result is null
// for Field, Mode and Reserved, which both callers handle in their own cases before they
// dereference it.
int16_t* TailSetting(GlobalSettings& g, RecordSource s) {
    switch (s) {
    case RecordSource::WaveType: return &g.WaveType;
    case RecordSource::PaletteType: return &g.PaletteType;
    case RecordSource::ColorCount: return &g.ColorCount;
    case RecordSource::PaletteSeed: return &g.PaletteSeed;
    case RecordSource::NoiseWaveSeed: return &g.NoiseWaveSeed;
    case RecordSource::PlotMode: return &g.PlotMode;
    case RecordSource::NoiseSeed: return &g.NoiseSeed;
    case RecordSource::Octaves: return &g.Octaves;
    default: return nullptr;
    }
}

// NoiseSeed and Octaves are left out although TailSetting serves them: a record that sets only
// these does not make LoadSet rebuild the palette.
bool IsTail(RecordSource s) {
    return s == RecordSource::WaveType || s == RecordSource::PaletteType || s == RecordSource::ColorCount ||
           s == RecordSource::PaletteSeed || s == RecordSource::NoiseWaveSeed || s == RecordSource::PlotMode;
}

}  // namespace

// The table is held by reference and must outlive the module. A shared field's initial value fills
// its slot here but does not touch the program's setting, which is what Int returns for it.
TableModule::TableModule(const ModuleTable& table) : table_(table) {
    values_.reserve(table.fields.size());
    for (const FieldRow& f : table.fields) values_.push_back(f.initial);
    if (table.modeBox) mode_ = table.modeBox->initial;
}

// The field index is not checked, so callers must pass a valid one, not the -1 of FieldByKey. A
// Real field read this way is cut to an integer.
int16_t TableModule::Int(const Program& p, int field) const {
    switch (table_.fields[static_cast<size_t>(field)].shared) {
    case SharedSetting::NoiseSeed: return p.settings.NoiseSeed;
    case SharedSetting::Octaves: return p.settings.Octaves;
    case SharedSetting::None: break;
    }
    return TruncToInt16(values_[static_cast<size_t>(field)]);
}

// Must cover the same shared settings as Int; one handled in only one of them would be written to
// one place and read from another.
void TableModule::SetInt(Program& p, int field, int16_t value) {
    switch (table_.fields[static_cast<size_t>(field)].shared) {
    case SharedSetting::NoiseSeed: p.settings.NoiseSeed = value; return;
    case SharedSetting::Octaves: p.settings.Octaves = value; return;
    case SharedSetting::None: break;
    }
    values_[static_cast<size_t>(field)] = value;
}

bool TableModule::PanelIsOurs(const Program& p) const { return p.panel.owner == this; }

// Fields without a script key are skipped, and the first of several equal keys wins.
int TableModule::FieldByKey(std::string_view key) const {
    for (size_t i = 0; i < table_.fields.size(); ++i)
        if (table_.fields[i].key && EqualsNoCase(table_.fields[i].key, key)) return static_cast<int>(i);
    return -1;
}

bool TableModule::HasButton(int id) const {
    for (const ButtonRow& b : table_.buttons)
        if (b.id == id) return true;
    return false;
}

// Fields are added in table order because the other panel methods use the table index as the slot
// number. Integer fields start from Int, so a shared one shows the program's current setting.
void TableModule::BuildPanel(Program& p) {
    Panel& panel = p.panel;
    panel.owner = this;
    for (size_t i = 0; i < table_.fields.size(); ++i) {
        const FieldRow& f = table_.fields[i];
        const int field = static_cast<int>(i);
        if (f.kind == FieldKind::Integer)
            panel.AddIntegerField(f.label, Int(p, field), f.column, f.row);
        else
            panel.AddRealField(f.label, Real(field), f.column, f.row);
    }
    if (const ModeBoxRow* m = table_.modeBox) {
        panel.modeBox.present = true;
        panel.modeBox.items.assign(m->items.begin(), m->items.end());
        panel.modeBox.selected = mode_;
        // The table gives layout units, so the pixel place follows the panel's units: a left of 10
        // with unitX 2 lands at 20.
        panel.modeBox.left = m->left * panel.unitX;
        panel.modeBox.top = m->top * panel.unitY;
        panel.modeBox.width = m->width * panel.unitX;
        panel.modeBox.height = m->height * panel.unitY;
        panel.AddPanelLabel(m->caption, m->captionX * panel.unitX, m->captionTop * panel.unitY);
    }
    for (const ButtonRow& b : table_.buttons)
        panel.buttons.push_back({b.id, b.caption, b.left * panel.unitX, b.top * panel.unitY,
                                 b.width * panel.unitX, b.height * panel.unitY});
    panel.Rebuilt();
}

// Without the ownership test, the slots of another module's panel would be taken as this module's
// parameters.
void TableModule::ReadPanel(Program& p) {
    if (!PanelIsOurs(p)) return;
    for (size_t i = 0; i < table_.fields.size(); ++i) {
        const int field = static_cast<int>(i);
        if (table_.fields[i].kind == FieldKind::Integer)
            SetInt(p, field, p.panel.GetIntegerField(field));
        else
            SetReal(field, p.panel.GetRealField(field));
    }
    // The panel's own flag is tested as well, since ClosePanel resets the mode box while the table
    // still has one.
    if (table_.modeBox && p.panel.modeBox.present) mode_ = p.panel.modeBox.selected;
}

void TableModule::WritePanel(Program& p) {
    if (!PanelIsOurs(p)) return;
    for (size_t i = 0; i < table_.fields.size(); ++i) {
        const int field = static_cast<int>(i);
        if (table_.fields[i].kind == FieldKind::Integer)
            p.panel.SetIntegerField(field, Int(p, field));
        else
            p.panel.SetRealField(field, Real(field));
    }
    if (table_.modeBox && p.panel.modeBox.present) {
        p.panel.modeBox.selected = mode_;
        p.panel.ModeChanged();
    }
}

// The panel is read before its fields go, so that the last edits survive in the module. ReadPanel
// returns quietly when the panel belongs to another module, hence the second test before anything
// is removed.
void TableModule::ClosePanel(Program& p) {
    ReadPanel(p);
    if (!PanelIsOurs(p)) return;
    for (size_t i = 0; i < table_.fields.size(); ++i) p.panel.RemoveField(static_cast<int>(i));
    p.panel.modeBox = PanelModeBox{};
    p.panel.buttons.clear();
}

// A field key takes precedence over an equal mode key. An unknown key or mode name leaves the
// parameters as they were.
void TableModule::SetByKey(Program& p, std::string_view key, std::string_view value) {
    const int field = FieldByKey(key);
    if (field >= 0) {
        if (table_.fields[static_cast<size_t>(field)].kind == FieldKind::Integer)
            SetInt(p, field, ParseInt16(value));
        else
            SetReal(field, ParseReal(value));
    } else if (const ModeBoxRow* m = table_.modeBox; m && m->key && EqualsNoCase(m->key, key)) {
        for (size_t i = 0; i < m->names.size(); ++i)
            if (EqualsNoCase(m->names[i], value)) mode_ = static_cast<int>(i);
    }
    // This rewrites all the fields, not just the changed one, so panel text that ReadPanel has not
    // yet taken is replaced by the stored values.
    WritePanel(p);
}

ScriptNames TableModule::Names() const {
    ScriptNames names;
    for (const FieldRow& f : table_.fields)
        if (f.key) names.keys.push_back(f.key);
    if (const ModeBoxRow* m = table_.modeBox; m && m->key) {
        names.modeKey = m->key;
        names.modes.assign(m->names.begin(), m->names.end());
    }
    return names;
}

// Pairs field i with conversion i. With the format "%2.4lf,%d", the values 0.5 and 3 give
// "0.5000,3"; the width of 2 adds nothing because the number is already longer.
std::string TableModule::FormatRecord(const Program& p) const {
    const std::vector<std::string_view> conversions = SplitCommas(table_.record.format);
    std::string out;
    for (size_t i = 0; i < table_.record.fields.size(); ++i) {
        const RecordField& rf = table_.record.fields[i];
        const Conversion c = ParseConversion(i < conversions.size() ? conversions[i] : "%d");
        double value = 0;
        switch (rf.source) {
        case RecordSource::Field:
            value = table_.fields[static_cast<size_t>(rf.field)].kind == FieldKind::Integer ? Int(p, rf.field)
                                                                                            : Real(rf.field);
            break;
        case RecordSource::Mode: value = mode_; break;
        case RecordSource::Reserved: value = reserved_; break;
        // Only sources with a setting arrive here, so the pointer is not null. The const_cast lets
        // TailSetting serve both directions; the setting is only read.
        default: value = *TailSetting(const_cast<GlobalSettings&>(p.settings), rf.source); break;
        }
        if (i) out += ',';
        out += c.real ? Pad(FormatFixed(value, c.precision), c.width)
                      : Pad(std::to_string(TruncToInt16(value)), c.width);
    }
    return out;
}

// Extra parts at the end of the record are ignored. The panel and palette are left to the caller,
// which learns from the result whether palette settings were among the values.
bool TableModule::ApplyRecord(Program& p, std::string_view record) {
    const std::vector<std::string_view> conversions = SplitCommas(table_.record.format);
    const std::vector<std::string_view> parts = SplitCommas(record);
    bool tail = false;
    for (size_t i = 0; i < table_.record.fields.size(); ++i) {
        const RecordField& rf = table_.record.fields[i];
        // A short record does not keep the old values: each missing position is converted from
        // empty text and assigned like the rest.
        const std::string_view text = i < parts.size() ? parts[i] : std::string_view{};
        const Conversion c = ParseConversion(i < conversions.size() ? conversions[i] : "%d");
        // With readThroughReal, a "%d" position holding "12.0" goes through the real parser and
        // then becomes an integer.
        const bool asReal = c.real || rf.readThroughReal;
        const double real = asReal ? ParseReal(text) : 0.0;
        const int16_t integer = asReal ? TruncToInt16(real) : ParseInt16(text);
        switch (rf.source) {
        case RecordSource::Field:
            // The field's kind decides where the value goes, the conversion how exact it is: a
            // Real field stored with "%d" gets the whole number.
            if (table_.fields[static_cast<size_t>(rf.field)].kind == FieldKind::Integer)
                SetInt(p, rf.field, integer);
            else
                SetReal(rf.field, c.real ? real : integer);
            break;
        case RecordSource::Mode: mode_ = integer; break;
        case RecordSource::Reserved: reserved_ = c.real ? real : integer; break;
        default:
            *TailSetting(p.settings, rf.source) = integer;
            tail = tail || IsTail(rf.source);
            break;
        }
    }
    return tail;
}

// Returns the full message to show, or an empty string when the name passes. SaveSet and LoadSet
// both call it, so a new rule also stops sets already stored under such names from loading.
std::string CheckSetName(std::string_view name) {
    const std::string quoted = "The set name \"" + std::string(name) + "\" cannot be used: ";
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32) return quoted + "it holds a control character";
        // A comma would split the name in two within the "names" list, and = ends the key on a
        // settings line.
        if (c == ',' || c == '=') return quoted + "names may not contain \"" + std::string(1, c) + "\"";
    }
    // The settings file drops the blanks around a key, so the name is judged without them.
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return "A set needs a name: nothing was stored";
    // For "  Count " the core is "Count", which the comparison without regard to case then
    // refuses.
    const std::string_view core = name.substr(first, name.find_last_not_of(' ') + 1 - first);
    if (EqualsNoCase(core, "count") || EqualsNoCase(core, "names"))
        return quoted + "\"count\" and \"names\" are kept for the list of sets";
    // A line starting so would read back as a section header or a comment.
    if (core.front() == '[' || core.front() == ';') return quoted + "names may not start with \"[\" or \";\"";
    return {};
}

// All refusals but the last come before the profile is saved, so they leave the settings file as
// it was.
void TableModule::SaveSet(Program& p, std::string_view name) {
    if (!table_.section) return;
    BusyCursor busy(p.host);
    // Takes the values now typed in the panel, so the record holds what the user sees.
    ReadPanel(p);
    auto refuse = [&](const std::string& why) {
        p.host.ShowMessage(why, "Error", MessageButtons::Ok, MessageIcon::Stop);
    };
    if (std::string why = CheckSetName(name); !why.empty()) return refuse(why);

    const std::string& path = p.SettingsFile();
    Profile profile = Profile::Load(path);
    const std::string record = FormatRecord(p);
    if (record.size() > kRecordLimit)
        return refuse("The parameters of \"" + std::string(name) +
                      "\" do not fit in one record; nothing was stored");
    // Only a name without a record joins the lists; saving over an existing set must not count it
    // twice. With count 2 and names "a,b", storing "c" gives 3 and "a,b,c".
    if (profile.ReadString(table_.section, name).empty()) {
        const int count = profile.ReadInt(table_.section, "count", 0);
        std::string names = profile.ReadString(table_.section, "names");
        names = names.empty() ? std::string(name) : names + "," + std::string(name);
        if (names.size() > kNamesLimit)
            return refuse("Too many sets are stored for this function; \"" + std::string(name) +
                          "\" was not stored");
        profile.Set(table_.section, "count", std::to_string(count + 1));
        profile.Set(table_.section, "names", names);
    }
    profile.Set(table_.section, name, record);
    if (!profile.Save(path)) refuse("Error writing file \"" + path + "\"");
}

void TableModule::LoadSet(Program& p, std::string_view name) {
    if (!table_.section) return;
    BusyCursor busy(p.host);
    // A blank name has no record, like any name never stored: nothing changes. A name
    // no set can have would read one of the section's own keys ("count" holds a number
    // that would load as a record): it is refused.
    if (name.find_first_not_of(' ') == std::string_view::npos) return;
    if (std::string why = CheckSetName(name); !why.empty()) {
        p.host.ShowMessage(why, "Error", MessageButtons::Ok, MessageIcon::Stop);
        return;
    }
    std::string record = ProfileReadString(p.SettingsFile(), table_.section, name);
    if (record.size() > kRecordLimit) record.resize(kRecordLimit);
    // Without this return, ApplyRecord would overwrite every field in the record from empty text.
    if (record.empty()) return;
    // A true result means the palette settings may have changed, so the table is allocated anew
    // before the palette is built into it, and the check marks are brought up to date.
    if (ApplyRecord(p, record)) {
        AllocatePaletteTable(p);
        BuildPalette(p);
        WritePanel(p);
        UpdateCheckMarks(p);
    } else {
        WritePanel(p);
    }
}

}  // namespace pixloom
