/*
 * Keeps each field as text in an array filled from the front: the adders take the next slot, the
 * numeric setters rewrite its text and the getters parse that text afresh on each read. Setter
 * changes, rebuilds and mode changes reach the observer at once, or are marked pending while a
 * Batch is open and sent by Flush when the outermost one ends. Adding or removing a field and
 * SetText send no notice of their own.
 */
#include "engine/panel.h"

#include "base/number_text.h"

namespace pixloom {
namespace {

std::string ClipLabel(std::string_view text) { return std::string(text.substr(0, 29)); }

}  // namespace

int Panel::AddField(SlotKind kind, std::string_view label, std::string text, int column, int row) {
    if (fieldCount_ >= kMaxSlots) return -1;
    const int n = fieldCount_;
    PanelSlot& s = slots_[static_cast<size_t>(n)];
    s.kind = kind;
    s.text = std::move(text);
    s.label = ClipLabel(label);
    s.column = column;
    s.row = row;
    const int t = LineTop(row);
    s.labelX = (column + 11) * unitX;
    // With the default units, column 2 and row 3 give t = 30, labelX = 13 * 8 = 104 and labelY =
    // 30 + (24 - 16) / 2 + 1 = 35.
    s.labelY = t + (3 * unitY - scrollBarHeight) / 2 + 1;
    fieldCount_ = n + 1;
    return n;
}

int Panel::AddIntegerField(std::string_view label, int16_t value, int column, int row) {
    return AddField(SlotKind::IntegerField, label, std::to_string(value), column, row);
}

int Panel::AddRealField(std::string_view label, double value, int column, int row) {
    return AddField(SlotKind::RealField, label, FormatReal(value), column, row);
}

int Panel::AddPanelLabel(std::string_view text, int x, int lineTop) {
    if (fieldCount_ >= kMaxSlots) return -1;
    const int n = fieldCount_;
    PanelSlot& s = slots_[static_cast<size_t>(n)];
    // AddField assigns every member; here text, column and row are not, so the slot is reset
    // first.
    s = PanelSlot{};
    s.kind = SlotKind::Caption;
    s.label = ClipLabel(text);
    s.labelX = x;
    s.labelY = lineTop + (3 * unitY - scrollBarHeight) / 2 + 1;
    fieldCount_ = n + 1;
    return n;
}

void Panel::SetIntegerField(int slot, int16_t value) {
    if (slot < 0 || slot >= fieldCount_) return;
    slots_[static_cast<size_t>(slot)].text = std::to_string(value);
    Changed(slot);
}

int16_t Panel::GetIntegerField(int slot) const {
    if (slot < 0 || slot >= fieldCount_) return 0;
    std::string_view text = slots_[static_cast<size_t>(slot)].text;
    return ParseInt16(text.substr(0, kIntegerReadLimit));
}

void Panel::SetRealField(int slot, double value) {
    if (slot < 0 || slot >= fieldCount_) return;
    slots_[static_cast<size_t>(slot)].text = FormatReal(value);
    Changed(slot);
}

double Panel::GetRealField(int slot) const {
    if (slot < 0 || slot >= fieldCount_) return 0.0;
    std::string_view text = slots_[static_cast<size_t>(slot)].text;
    // Characters past the limit are ignored: "3.14159265358" reaches ParseReal as "3.141592653".
    return ParseReal(text.substr(0, kRealReadLimit));
}

void Panel::RemoveField(int slot) {
    if (slot < 0 || slot >= fieldCount_) return;
    PanelSlot& s = slots_[static_cast<size_t>(slot)];
    // Captions are left alone. A removed field stays counted and keeps its label, so later slot
    // numbers still hold.
    if (s.kind == SlotKind::IntegerField || s.kind == SlotKind::RealField) {
        s.kind = SlotKind::Empty;
        s.text.clear();
    }
}

void Panel::SetText(int slot, std::string text) {
    if (slot < 0 || slot >= fieldCount_) return;
    slots_[static_cast<size_t>(slot)].text = std::move(text);
}

void Panel::Clear() {
    for (int i = 0; i < fieldCount_; ++i) slots_[static_cast<size_t>(i)] = PanelSlot{};
    fieldCount_ = 0;
    modeBox = PanelModeBox{};
    buttons.clear();
    owner = nullptr;
    Rebuilt();
}

void Panel::Rebuilt() {
    if (batchDepth_ > 0) {
        pendingRebuilt_ = true;
        return;
    }
    if (observer) observer->PanelRebuilt();
}

void Panel::ModeChanged() {
    if (batchDepth_ > 0) {
        pendingMode_ = true;
        return;
    }
    if (observer) observer->ModeChanged();
}

void Panel::Changed(int slot) {
    if (batchDepth_ > 0) {
        // The setters have checked the range; setting a slot twice in a batch still marks one
        // flag.
        pendingSlots_[static_cast<size_t>(slot)] = true;
        return;
    }
    if (observer) observer->SlotTextChanged(slot);
}

void Panel::Flush() {
    const bool rebuilt = pendingRebuilt_, mode = pendingMode_;
    // Copied and cleared before any call, so a batch opened inside a callback starts with nothing
    // pending and repeats no notice.
    const std::array<bool, kMaxSlots> slots = pendingSlots_;
    pendingRebuilt_ = pendingMode_ = false;
    pendingSlots_.fill(false);
    if (!observer) return;
    if (rebuilt) {
        observer->PanelRebuilt();
        return;
    }
    for (int i = 0; i < kMaxSlots; ++i)
        if (slots[static_cast<size_t>(i)]) observer->SlotTextChanged(i);
    if (mode) observer->ModeChanged();
}

}  // namespace pixloom
