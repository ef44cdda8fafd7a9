// The parameter panel on screen: one edit box per field slot of the Panel with its
// two arrow buttons, the module's mode list (id 3000) and its buttons (7000..7999).
// The edit boxes hold the only text besides the Panel's own, kept equal both ways:
// typing writes the slot, a slot written by the engine sets the box.
#pragma once
#include <QObject>
#include <QPointer>
#include <array>
#include <vector>

#include "engine/panel.h"
#include "shell/layout_units.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace pixloom::shell {

class AdjustButton;
class MyButton;

// Control ids.
inline constexpr int kEditIdBase = 2000;
inline constexpr int kModeBoxId = 3000;
inline constexpr int kUpIdBase = 8000;
inline constexpr int kDownIdBase = 9000;

class PanelWidgets final : public QObject, public PanelObserver {
    Q_OBJECT
public:
    // The controls are children of parent, placed in its coordinates.
    PanelWidgets(Panel& panel, const LayoutUnits& units, QWidget* parent);
    ~PanelWidgets() override;

    QLineEdit* Edit(int slot) const;
    AdjustButton* Arrow(int slot, bool up) const;
    QComboBox* ModeBox() const { return modeBox_; }
    const std::vector<MyButton*>& Buttons() const { return buttons_; }

    // The geometry of a field at (column, row), in pixels.
    QRect EditRect(int column, int row) const;
    QRect ArrowRect(int column, int row, bool up) const;

    // PanelObserver.
    void SlotTextChanged(int slot) override;
    void PanelRebuilt() override;
    void ModeChanged() override;

Q_SIGNALS:
    // A module button was clicked (posted).
    void Command(int id);
    // The labels changed: the owner repaints them.
    void LabelsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SlotWidgets {
        QLineEdit* edit = nullptr;
        AdjustButton* up = nullptr;
        AdjustButton* down = nullptr;
    };
    void DestroyAll();
    void FocusNextField(int slot);
    void PasteFiltered(QLineEdit* edit, int slot, const QString& text);
    // Whether the keyboard filter lets the character typed into edit through.
    static bool TypedCharacterPasses(const QLineEdit* edit, bool real, QChar c);
    int SlotOf(const QObject* edit) const;

    Panel& panel_;
    LayoutUnits units_;
    QWidget* parent_;
    std::array<SlotWidgets, Panel::kMaxSlots> slots_{};
    QComboBox* modeBox_ = nullptr;
    std::vector<MyButton*> buttons_;
};

}  // namespace pixloom::shell
