// The window alive during long work, on the offscreen platform: while a large image is
// cleared or a colour-cycling GIF is made, timers fire and the windows repaint, clicks
// start nothing, and Esc stops the work well within 0.2 s of its press.
#include "shell_fixture.h"

#include <time.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include "engine/command_ids.h"
#include "shell/main_window.h"
#include "shell/my_button.h"

namespace pixloom::shell::test {

class LongWorkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void EscStopsClearingALargeImage();
    void EscStopsMakingACyclingGif();
    void EscStopsReadingAGiantScriptLine();
};

namespace {

// The program's processor time (all its threads) in milliseconds: unlike the wall clock
// it does not stretch when the machine is loaded, only with the work done.
qint64 CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// Presses Esc in the main window once the work has run for a while, and tells how long
// the work went on after it. Meanwhile a timer ticks (the events are pumped), the
// canvas is asked to repaint, and a button is clicked. The work pumps the events as
// long as it runs: the last tick after Esc tells when it stopped, apart from what
// follows the stop (a file written out, memory given back). Times are the program's
// processor time, so that a loaded machine does not make a prompt stop look late.
struct EscDuringWork {
    // Esc goes in at tick pressAtTick of a 5 ms timer, so the work has
    // pumped events several times before it, however loaded the machine is.
    explicit EscDuringWork(ShellFixture& f, int pressAtTick = 6) : f_(f) {
        ticker_.setInterval(5);
        QObject::connect(&ticker_, &QTimer::timeout, [this, pressAtTick] {
            ++ticks;
            if (pressed_.isValid()) lastTickAfterPress_ = CpuMs() - pressedCpu_;
            f_.w().Canvas()->update();
            if (ticks != pressAtTick) return;
            QTest::mouseClick(f_.w().Button(kCmdGenerateButton), Qt::LeftButton);
            pressed_.start();
            pressedCpu_ = CpuMs();
            QTest::keyClick(f_.w().Canvas(), Qt::Key_Escape);
        });
        f_.w().Canvas()->installEventFilter(&paints_);
        ticker_.start();
    }
    // Processor milliseconds from Esc to now; -1 when Esc was never pressed.
    qint64 SincePress() const { return pressed_.isValid() ? CpuMs() - pressedCpu_ : -1; }
    // Wall-clock milliseconds from Esc to now (a wait that takes no processor time).
    qint64 WallSincePress() const { return pressed_.isValid() ? pressed_.elapsed() : -1; }
    // Processor milliseconds from Esc to the last tick the work let through.
    qint64 WorkAfterPress() const { return lastTickAfterPress_; }
    int Paints() const { return paints_.count; }

    struct PaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::Paint;
            return false;
        }
    };

    int ticks = 0;

private:
    ShellFixture& f_;
    QTimer ticker_;
    PaintCounter paints_;
    QElapsedTimer pressed_;
    qint64 pressedCpu_ = 0, lastTickAfterPress_ = 0;
};

// The checks every long work shares, from when the work returned: Esc came while it
// ran (else failsWithout), it stopped promptly, and meanwhile the events were pumped.
void VerifyStoppedSoonAfterEsc(const EscDuringWork& esc, const char* failsWithout) {
    const qint64 after = esc.SincePress(), work = esc.WorkAfterPress();
    QVERIFY2(after >= 0, failsWithout);
    QVERIFY2(work < 200,
             qPrintable(QStringLiteral("the work went on for %1 ms of processor time after Esc").arg(work)));
    QVERIFY2(after < 2000, qPrintable(QStringLiteral("done %1 ms of processor time after Esc").arg(after)));
    QVERIFY2(esc.WallSincePress() < 10000, "done 10 s after Esc");
    QVERIFY(esc.ticks >= 2);
    QVERIFY(esc.Paints() >= 1);
}

}  // namespace

void LongWorkTest::EscStopsClearingALargeImage() {
    ShellFixture f;
    f.host.dialogs.askImageAttributes = [](QWidget*, int, int) {
        return std::optional<SizeTexts>(SizeTexts{"32764", "32767"});
    };
    EscDuringWork esc(f);
    f.w().Command(kCmdImageAttributes);
    VerifyStoppedSoonAfterEsc(esc, "the clearing ended before Esc");
    if (QTest::currentTestFailed()) return;
    // Given up without a message; the click started nothing.
    QVERIFY(!f.p().images.image.present);
    QVERIFY(f.messages.empty());
    QVERIFY(f.w().Display() == nullptr);
    QVERIFY(!f.host.Busy());
    // The next image is made as usual.
    f.host.dialogs.askImageAttributes = [](QWidget*, int, int) {
        return std::optional<SizeTexts>(SizeTexts{"320", "200"});
    };
    f.w().Command(kCmdImageAttributes);
    QVERIFY(f.p().images.image.present);
    QCOMPARE(f.p().images.image.width, 320);
}

// 32767 frames of 320 x 200 take many seconds: Esc ends the file after the frame in
// progress, with the frames made so far.
void LongWorkTest::EscStopsMakingACyclingGif() {
    ShellFixture f;
    const std::string path = f.Path("cycle.gif");
    f.files.push_back(path);
    f.numbers.push_back(32767);
    EscDuringWork esc(f);
    f.w().Command(kCmdSaveCycle);
    VerifyStoppedSoonAfterEsc(esc, "the file was made before Esc");
    if (QTest::currentTestFailed()) return;
    QVERIFY(f.messages.empty());
    QVERIFY(f.w().Display() == nullptr);
    QVERIFY(!f.p().palette.CyclingActive);
    QVERIFY(!f.host.Busy());
    QFile gif(QString::fromStdString(path));
    QVERIFY(gif.open(QIODevice::ReadOnly));
    const QByteArray bytes = gif.readAll();
    QVERIFY(bytes.startsWith("GIF89a"));
    QVERIFY(bytes.endsWith(';'));
    QVERIFY(bytes.size() < 32767 * 1000);  // far fewer frames than asked for
}

// A comment line of 256 MB takes a while to pass over: Esc ends the script there.
void LongWorkTest::EscStopsReadingAGiantScriptLine() {
    ShellFixture f;
    const std::string path = f.Path("giant.pxs");
    {
        QFile script(QString::fromStdString(path));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("!Image 64 40\n#");
        const QByteArray part(1 << 20, 'x');
        for (int i = 0; i < 256; ++i) script.write(part);
        script.write("\n!Save after\n");
    }
    f.files.push_back(path);
    EscDuringWork esc(f);
    f.w().Command(kCmdRunScript);
    VerifyStoppedSoonAfterEsc(esc, "the script was read before Esc");
    if (QTest::currentTestFailed()) return;
    QVERIFY(!f.p().script.ScriptRunning);
    QCOMPARE(f.p().images.image.width, 64);  // the line before it ran
    QVERIFY(!QFile::exists(QString::fromStdString(f.Path("AFTER.BMP"))));
    QVERIFY(f.w().Display() == nullptr);
}

}  // namespace pixloom::shell::test

QTEST_MAIN(pixloom::shell::test::LongWorkTest)
#include "long_work_test.moc"
