// Closing the main window on the offscreen platform: whatever was queued before the
// close (a posted menu command, a button press, a key from the display window, the
// start-up request) never runs after it, and nothing runs once the close was asked for.
#include "shell_fixture.h"

#include <QCoreApplication>
#include <QTimer>
#include <fstream>

#include "engine/command_ids.h"
#include "shell/display_window.h"
#include "shell/function_list_view.h"
#include "shell/my_button.h"

namespace pixloom::shell::test {
namespace {

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

class ShutDownTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void NothingQueuedRunsAfterTheClose();
    void EveryCommandIsRefusedOnceTheCloseWasAskedFor();
};

void ShutDownTest::NothingQueuedRunsAfterTheClose() {
    ShellFixture f(false);
    f.files.push_back(f.Path("picture.bmp"));
    f.w().PostCommand(kCmdLoadImage);                                     // would ask for a file
    f.w().PostCommand(kCmdDisplay);                                       // would open a display window
    QTest::mouseClick(f.w().Button(kCmdGenerateButton), Qt::LeftButton);  // queued
    f.w().PostStartUp(f.Path("none.pxs"));                                // the About box, then a script
    QVERIFY(f.w().close());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(f.fileTitles.empty());
    QVERIFY(f.w().Display() == nullptr);
    QCOMPARE(f.abouts, 0);
    QVERIFY(f.messages.empty());
    QVERIFY(!f.p().images.image.present);  // released by the close, never made again
}

void ShutDownTest::EveryCommandIsRefusedOnceTheCloseWasAskedFor() {
    ShellFixture f;
    const int function = f.p().settings.CurrentFunction;
    // Asked for while a script runs: the script stops at its next check, and the window
    // closes when it has; a command or key queued meanwhile does nothing.
    std::string script = "!Image 320 200\n/plasma\n";
    for (int i = 0; i < 50; ++i) script += "!Generate\n";
    WriteFile(f.Path("long.pxs"), script + "!Save done\n");
    f.w().PostStartUp(f.Path("long.pxs"));
    bool closedDuringScript = false;
    QTimer::singleShot(0, &f.w(), [&] {  // runs while the script pumps the events
        closedDuringScript = f.p().script.ScriptRunning;
        QVERIFY(!f.w().close());  // refused for now: the work stops first
        f.w().PostCommand(kCmdLoadImage);
        f.w().Command(kCmdDisplay);
    });
    QTRY_VERIFY(!f.w().isVisible());
    QVERIFY(closedDuringScript);
    QVERIFY(!QFile::exists(QString::fromStdString(f.Path("DONE.BMP"))));
    f.w().Command(kCmdDisplay);
    f.w().Key(InputEvent::F1, true);
    Q_EMIT f.w().List()->RowChosen(10);
    QCoreApplication::processEvents();
    QVERIFY(f.fileTitles.empty());
    QVERIFY(f.w().Display() == nullptr);
    QCOMPARE(f.helps, 0);
    QCOMPARE(f.p().settings.CurrentFunction, function);
}

}  // namespace pixloom::shell::test

QTEST_MAIN(pixloom::shell::test::ShutDownTest)
#include "shut_down_test.moc"
