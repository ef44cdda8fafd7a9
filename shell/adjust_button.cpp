/*
 * Turns a mouse press on an arrow button into repeated changes of one panel field. The press picks
 * the step sizes from the modifier keys, applies one step and starts the timer; Tick applies the
 * further ones until the release stops it. The working state sits in two file-wide records, one
 * for each direction, so the move and release handlers first check that the record's owner is this
 * button. paintEvent also takes part in the stepping, because it puts the steps back to those of
 * the press.
 */
#include "shell/adjust_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include "engine/panel.h"

namespace pixloom::shell {
namespace {

struct AdjustState {
    bool captured = false;
    bool inside = false;
    int integerStep = 1;
    double realStep = 0.1;
    // The steps chosen at the press, kept apart from the doubling ones above so that paintEvent
    // can return to them.
    int pressIntegerStep = 1;
    double pressRealStep = 0.1;
    int ticks = 0;
    bool firstTick = false;
    const AdjustButton* owner = nullptr;  // the button held
};
AdjustState states[2];  // up, down
bool manualClock = false;

AdjustState& StateOf(AdjustButton::Direction d) { return states[d == AdjustButton::Direction::Up ? 0 : 1]; }

}  // namespace

AdjustButton::AdjustButton(Direction direction, FieldType type, Panel& panel, int slot, QWidget* parent)
    : QWidget(parent), direction_(direction), type_(type), panel_(panel), slot_(slot) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

AdjustButton::~AdjustButton() {
    // A button destroyed under a press leaves its state set idle.
    AdjustState& s = StateOf(direction_);
    if (s.owner == this) {
        s.captured = s.inside = false;
        s.owner = nullptr;
    }
}

void AdjustButton::UseManualClock(bool on) { manualClock = on; }

int AdjustButton::IntegerStep() const { return StateOf(direction_).integerStep; }
double AdjustButton::RealStep() const { return StateOf(direction_).realStep; }

void AdjustButton::StartTimer(int period) {
    // Recorded before the manual clock is looked at, so TimerPeriod() answers the same with or
    // without a real timer.
    period_ = period;
    if (manualClock) return;
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setTimerType(Qt::PreciseTimer);
        connect(timer_, &QTimer::timeout, this, &AdjustButton::Tick);
    }
    timer_->start(period);
}

void AdjustButton::StopTimer() {
    period_ = 0;
    if (timer_) timer_->stop();
}

void AdjustButton::ApplyStep() {
    const AdjustState& s = StateOf(direction_);
    const int sign = direction_ == Direction::Up ? 1 : -1;
    if (type_ == FieldType::Real) {
        panel_.SetRealField(slot_, panel_.GetRealField(slot_) + sign * s.realStep);
    } else {
        const int value = panel_.GetIntegerField(slot_) + sign * s.integerStep;
        // Integer fields wrap at 16 bits: 32767 plus 1 is 0x8000, which is stored as -32768.
        panel_.SetIntegerField(slot_, static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)));
    }
}

void AdjustButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    AdjustState& s = StateOf(direction_);
    s.captured = true;
    s.inside = true;
    s.owner = this;
    // repaint() paints at once, and paintEvent copies the steps of the previous press into the
    // current ones. The assignments below must follow it to take effect.
    repaint();
    const Qt::KeyboardModifiers keys = e->modifiers();
    // Control is tested first and so wins when Shift is held too. It makes real steps finer (0.01)
    // but integer steps coarser (10).
    if (keys & Qt::ControlModifier) {
        s.pressRealStep = 0.01;
        s.pressIntegerStep = 10;
    } else if (keys & Qt::ShiftModifier) {
        s.pressRealStep = 1.0;
        s.pressIntegerStep = 2;
    } else {
        s.pressRealStep = 0.1;
        s.pressIntegerStep = 1;
    }
    s.realStep = s.pressRealStep;
    s.integerStep = s.pressIntegerStep;
    s.ticks = 0;
    s.firstTick = true;
    ApplyStep();
    StartTimer(kFirstDelayMs);
}

void AdjustButton::Tick() {
    AdjustState& s = StateOf(direction_);
    // The tick that ends the first delay changes no field; it only switches to the repeat period,
    // and stepping goes on with the next tick.
    if (s.firstTick) {
        s.firstTick = false;
        StartTimer(kRepeatMs);
        return;
    }
    // With the pointer off the button the timer keeps running, but neither steps nor counts.
    if (!s.inside) return;
    ++s.ticks;
    ApplyStep();
    // Tested after the step, so the 21st step still has the old size. The cap is checked before
    // doubling and can be passed: integers go 1, 2, 4, 8, 16 and reals 0.1, 0.2, 0.4, 0.8, 1.6.
    if (s.ticks > 20) {
        if (type_ == FieldType::Real) {
            if (s.realStep < 1.0) s.realStep *= 2;
        } else if (s.integerStep < 10) {
            s.integerStep *= 2;
        }
        s.ticks = 0;
    }
}

void AdjustButton::mouseMoveEvent(QMouseEvent* e) {
    AdjustState& s = StateOf(direction_);
    if (!s.captured || s.owner != this) return;
    const QPoint at = e->position().toPoint();
    const bool inside = at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height();
    if (inside != s.inside) {
        s.inside = inside;
        repaint();
    }
}

void AdjustButton::mouseReleaseEvent(QMouseEvent* e) {
    AdjustState& s = StateOf(direction_);
    if (e->button() != Qt::LeftButton || s.owner != this) return;
    // Cleared before the repaint, so that the button is drawn raised again.
    s.captured = false;
    s.inside = false;
    s.owner = nullptr;
    repaint();
    StopTimer();
}

void AdjustButton::paintEvent(QPaintEvent*) {
    AdjustState& s = StateOf(direction_);
    // Every repaint during a press starts the acceleration anew.
    s.integerStep = s.pressIntegerStep;
    s.realStep = s.pressRealStep;
    s.ticks = 0;

    const bool sunken = s.captured && s.inside && s.owner == this;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QStyleOption opt;
    opt.initFrom(this);
    opt.rect = rect();
    opt.state = QStyle::State_Enabled | (sunken ? QStyle::State_Sunken : QStyle::State_Raised);
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &painter, this);
    QStyleOption arrow = opt;
    arrow.rect = rect().adjusted(2, 2, -2, -2);
    if (sunken) arrow.rect.translate(1, 1);
    style()->drawPrimitive(
        direction_ == Direction::Up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow,
        &painter, this);
}

}  // namespace pixloom::shell
