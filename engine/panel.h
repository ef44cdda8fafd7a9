// The parameter panel as a model: each slot holds its field's text exactly as an
// edit box would, with its label and place. Modules read and write values only
// through these texts, so a value set by a script goes through the same text as one
// typed by a user. The desktop program binds one edit box to each slot.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixloom {

// The one channel through which the panel tells its view what the engine changed:
// each change once, whatever made it.
class PanelObserver {
public:
    virtual ~PanelObserver() = default;
    // Fields, labels, mode box and buttons were made anew (emptied, or built for a
    // function); their texts and the mode come with them.
    virtual void PanelRebuilt() {}
    // The engine set the text of field slot (0..29).
    virtual void SlotTextChanged(int slot) { (void)slot; }
    // The engine set the mode box's selection.
    virtual void ModeChanged() {}
};

enum class SlotKind { Empty, IntegerField, RealField, Caption };

struct PanelSlot {
    SlotKind kind = SlotKind::Empty;
    std::string text;   // the edit box's text
    std::string label;  // at most 29 characters
    int labelX = 0;     // right-aligned reference point, pixels
    int labelY = 0;
    int column = 0;  // grid place of a field
    int row = 0;
};

// A module's drop-down list of modes (control id 3000).
struct PanelModeBox {
    bool present = false;
    std::vector<std::string> items;
    int selected = 0;
    int left = 0, top = 0, width = 0, height = 0;  // pixels
};

// A module's own push button (ids 7000..7999).
struct PanelButton {
    int id = 0;
    std::string caption;
    int left = 0, top = 0, width = 0, height = 0;  // pixels
};

class Panel {
public:
    static constexpr int kMaxSlots = 30;
    static constexpr int kIntegerReadLimit = 69;
    static constexpr int kRealReadLimit = 11;

    // Layout units: X the average character width, Y half the character height; h the
    // height of a horizontal scroll bar. The desktop program sets its own.
    int unitX = 8;
    int unitY = 8;
    int scrollBarHeight = 16;

    int FieldCount() const { return fieldCount_; }
    const PanelSlot& Slot(int slot) const { return slots_[static_cast<size_t>(slot)]; }

    // Each returns the slot used, or -1 when all 30 are taken.
    int AddIntegerField(std::string_view label, int16_t value, int column, int row);
    int AddRealField(std::string_view label, double value, int column, int row);
    int AddPanelLabel(std::string_view text, int x, int lineTop);

    void SetIntegerField(int slot, int16_t value);
    int16_t GetIntegerField(int slot) const;
    void SetRealField(int slot, double value);
    double GetRealField(int slot) const;
    void RemoveField(int slot);

    // What a user types: the desktop program's edit boxes write here.
    void SetText(int slot, std::string text);
    const std::string& Text(int slot) const { return Slot(slot).text; }

    // Empties every slot, the mode box and the buttons; FieldCount becomes 0.
    void Clear();
    // A module has built its panel / set the mode box's selection: the view is told.
    void Rebuilt();
    void ModeChanged();

    // Holds the notices back for its life; when the outermost one ends, one notice
    // stands for all: PanelRebuilt when the panel was rebuilt meanwhile, otherwise each
    // changed slot once and ModeChanged. Opening, closing and switching functions hold
    // them, so a switch is one PanelRebuilt.
    class Batch {
    public:
        explicit Batch(Panel& panel) : panel_(panel) { ++panel_.batchDepth_; }
        ~Batch() {
            if (--panel_.batchDepth_ == 0) panel_.Flush();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Panel& panel_;
    };

    // Pixel geometry of a field's line top and label position.
    int LineTop(int row) const { return row * (unitY + 2); }

    PanelModeBox modeBox;
    std::vector<PanelButton> buttons;
    const void* owner = nullptr;  // the module whose panel this is
    PanelObserver* observer = nullptr;

private:
    int AddField(SlotKind kind, std::string_view label, std::string text, int column, int row);
    void Changed(int slot);
    void Flush();

    int batchDepth_ = 0;
    bool pendingRebuilt_ = false;
    bool pendingMode_ = false;
    std::array<bool, kMaxSlots> pendingSlots_{};

    std::array<PanelSlot, kMaxSlots> slots_{};
    int fieldCount_ = 0;
};

}  // namespace pixloom
