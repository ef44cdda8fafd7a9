// The small arrow buttons beside each panel field. A press steps the field once;
// held, it steps again after 400 ms and then at every tick of the fastest timer,
// the step doubling after every 21 ticks up to its cap. All up buttons share one
// state, all down buttons another. They never take the keyboard focus.
//
// The repeat runs at a clock tick of about 55 ms, the fastest timer of the systems
// the steps and their doubling every 21 ticks were paced for; a timer as fast as
// today's (1 ms) would carry a held Count past 1000 in well under a second.
#pragma once
#include <QWidget>

class QTimer;

namespace pixloom {
class Panel;
}

namespace pixloom::shell {

class AdjustButton : public QWidget {
    Q_OBJECT
public:
    enum class Direction { Up, Down };
    enum class FieldType { Real = 1, Integer = 2 };
    static constexpr int kFirstDelayMs = 400;
    static constexpr int kRepeatMs = 55;

    // Changes the text of panel slot `slot`; sized bw x bh by its owner.
    AdjustButton(Direction direction, FieldType type, Panel& panel, int slot, QWidget* parent);
    ~AdjustButton() override;

    Direction Dir() const { return direction_; }
    int Slot() const { return slot_; }

    // Tests drive the clock themselves: with a manual clock no timer runs and Tick()
    // stands for one timer tick; TimerPeriod() tells what the timer would be set to
    // (0 when stopped).
    static void UseManualClock(bool on);
    void Tick();
    int TimerPeriod() const { return period_; }

    // The current steps of this button's state set (for tests).
    int IntegerStep() const;
    double RealStep() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void ApplyStep();
    void StartTimer(int period);
    void StopTimer();

    Direction direction_;
    FieldType type_;
    Panel& panel_;
    int slot_;
    QTimer* timer_ = nullptr;
    int period_ = 0;
};

}  // namespace pixloom::shell
