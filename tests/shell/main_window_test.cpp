// The main window on the offscreen platform: start-up, its controls and menus, the
// check marks, the function list, the preview buttons, undo by key and accelerator.
#include "shell_fixture.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "engine/command_ids.h"

#include "engine/function_list.h"
#include "shell/display_window.h"
#include "shell/function_list_view.h"
#include "shell/my_button.h"
#include "shell/palette_window.h"
#include "shell/panel_widgets.h"
#include "shell/script_folder.h"

namespace pixloom::shell::test {

// Drives a complete main window, built by ShellFixture, and compares its widgets with the program
// state behind them. Input goes in as command numbers through Command, as triggered menu actions
// or as synthetic keys and clicks; questions are answered by queues in the fixture or by replaced
// dialog callbacks. Effects of Command are checked straight after the call, while triggered
// actions are posted and have to be waited for with the QTRY macros. Two tests use no fixture: one
// starts the program as a separate process, the other calls the script folder helper directly.
class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest finds the tests through their declaration as private slots and runs them in this
    // order. None relies on what an earlier one left behind.
    void StartsWithTheAboutBoxAndTheLastFunction();
    void ControlsStandAtTheirPlacesInTheirOrder();
    void MenusHoldEveryItemInOrder();
    void CheckMarksFollowMenusScriptsAndSets();
    void HeaderRowEmptiesThePanel();
    void PreviewSizeStaysWithinItsLimits();
    void UndoByKeyAndByAccelerator();
    void ModuleButtonsReachTheirModule();
    void KeysHelpAboutPaletteEditorAndExit();
    void WithoutAReachableDisplayItSaysSo();
    void AScriptRunsInItsOwnFolder();
    void MessagesStandOverTheWindowInFront();
    void RunScriptAsksBeforeWritingOutsideTheScriptsFolder();
};

// Two windows in turn share one settings file: the first starts without the file and writes it on
// closing, the second must come up on the row the first one left.
void MainWindowTest::StartsWithTheAboutBoxAndTheLastFunction() {
    QTemporaryDir dir;
    const std::string settings = (dir.path() + QStringLiteral("/pixloom.ini")).toStdString();
    {
        // The inner block ends the first fixture before the second one opens the same settings
        // file.
        ShellFixture f(true, settings);
        QCOMPARE(f.abouts, 1);
        // Function numbers count from 1 and list rows from 0, so function 2 is row 1, and row 7
        // chosen below comes back as function 8.
        QCOMPARE(f.p().settings.CurrentFunction, 2);  // no settings file: Cross Waves
        QCOMPARE(f.w().List()->currentRow(), 1);
        QVERIFY(f.w().Panel().Edit(0) != nullptr);
        QCOMPARE(f.w().windowTitle(), QStringLiteral("Pixloom 1.0"));
        f.w().List()->setCurrentRow(7);  // the " Natural" header
        QVERIFY(f.w().close());          // writes "Last"
    }
    ShellFixture again(true, settings);
    QCOMPARE(again.abouts, 1);
    QCOMPARE(again.p().settings.CurrentFunction, 8);
    QCOMPARE(again.w().List()->currentRow(), 7);
    // Function 8 is a header row, which has no parameters, so a panel without fields is the right
    // outcome here.
    QCOMPARE(again.p().panel.FieldCount(), 0);
}

// Places are checked in layout units, so the test holds for whatever font the machine has. Where a
// unit is 8 x 8, the window is 640 x 432 and the Generate button stands at (528, 312) with a size
// of 96 x 24.
void MainWindowTest::ControlsStandAtTheirPlacesInTheirOrder() {
    ShellFixture f;
    const LayoutUnits& u = f.w().Units();
    const int X = u.X, Y = u.Y;
    QCOMPARE(f.w().size(), QSize(80 * X, 54 * Y));
    QCOMPARE(f.w().List()->geometry(), QRect(X, Y, 16 * X, 20 * Y));
    QCOMPARE(f.w().List()->count(), 31);
    for (int row = 0; row < 31; ++row)
        QCOMPARE(f.w().List()->item(row)->text(),
                 QString::fromLatin1(FunctionList[static_cast<size_t>(row)].data()));
    QCOMPARE(f.w().List()->visualItemRect(f.w().List()->item(0)).height(), 2 * Y);

    // Position and size are in layout units; they are multiplied by X and Y only when compared.
    struct Place {
        int id;
        const char* text;
        int x, y, w, h;
    };
    const Place places[] = {
        {1001, "Pre&view", 1, 39, 12, 3},
        {1002, "+", 13, 39, 4, 3},
        {1003, "-", 17, 39, 4, 3},
        {1004, "Fractalize Palette", 24, 39, 16, 3},
        {1005, "+", 40, 39, 4, 3},
        {1006, "-", 44, 39, 4, 3},
        {1010, "&Generate", 66, 39, 12, 3},
        {1011, "&Display", 53, 39, 12, 3},
        {1050, "&Undo", 66, 43, 12, 3},
        {1051, "&Load Params", 1, 43, 12, 3},
        {1052, "&Save Params", 14, 43, 12, 3},
        {1053, "Edit &Palette", 27, 43, 12, 3},
    };
    // Children in creation order: the list first, then the buttons as in the table.
    QStringList order;
    // Qt keeps children in the order they were created, which is also the default Tab order, so
    // creating a button elsewhere in the sequence changes more than this list. Children whose
    // names have other beginnings are left out.
    for (QObject* c : f.w().Canvas()->children())
        if (c->objectName().startsWith(QStringLiteral("list")) ||
            c->objectName().startsWith(QStringLiteral("button1")))
            order << c->objectName();
    QStringList expected{QStringLiteral("list1000")};
    for (const Place& p : places) {
        expected << QStringLiteral("button%1").arg(p.id);
        MyButton* b = f.w().Button(p.id);
        QVERIFY(b);
        QCOMPARE(b->Text(), QString::fromLatin1(p.text));
        QCOMPARE(b->geometry(), QRect(p.x * X, p.y * Y, p.w * X, p.h * Y));
    }
    QCOMPARE(order, expected);

    // The painted frames: raised edges at their pixels, the black backdrop of the preview
    // (made smaller than its frame, which the first preview need not be).
    for (int i = 0; i < 10; ++i) f.w().Command(1003);
    const QImage shot = f.w().Canvas()->grab().toImage();
    // Raised means white on the left and top edges and black on the right and bottom ones. The
    // preview frame starts at X and is 16 units wide, so its left line is on its first pixel
    // column and its right line at 17 * X, just past the last.
    QCOMPARE(QColor(shot.pixel(X, 30 * Y)), QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(17 * X, 30 * Y)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(30 * X, Y)), QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(30 * X, 38 * Y)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(78 * X, 20 * Y)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(77 * X, 37 * Y)), QColor(192, 192, 192));
    // The last pixel inside the preview frame's corner. At the full size of 16 x 16 units the
    // backdrop would cover it and it would not be grey, hence the shrinking above.
    QCOMPARE(QColor(shot.pixel(17 * X - 1, 38 * Y - 1)), QColor(192, 192, 192));
    // The top right corner of the preview frame belongs to neither the white line nor the black
    // one, and the same goes for the bottom left corner in the next check. Both show the window's
    // darker grey.
    QCOMPARE(QColor(shot.pixel(17 * X, 22 * Y)), QColor(128, 128, 128));  // no line reaches
    QCOMPARE(QColor(shot.pixel(X, 38 * Y)), QColor(128, 128, 128));
    QCOMPARE(QColor(shot.pixel(79 * X, 50 * Y)), QColor(128, 128, 128));
    QCOMPARE(QColor(shot.pixel(f.w().PreviewRect().center())), QColor(Qt::black));
}

// Flattens the whole menu bar into one string, so that a missing, moved, renamed or renumbered
// item shows up in a single comparison.
void MainWindowTest::MenusHoldEveryItemInOrder() {
    ShellFixture f;
    QStringList lines;
    // A std::function, because the lambda has to call itself for submenus; it captures its own
    // variable by reference.
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* m, const QString& indent) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                lines << indent + QStringLiteral("--");
            else if (a->menu()) {
                // An item that opens a submenu is written with " >" and no number; what it holds
                // follows with two more spaces of indent.
                lines << indent + a->text() + QStringLiteral(" >");
                walk(a->menu(), indent + QStringLiteral("  "));
            } else
                lines << indent + a->text() + QStringLiteral(" ") + a->data().toString();
        }
    };
    for (QAction* top : f.w().menuBar()->actions()) {
        lines << top->text();
        walk(top->menu(), QStringLiteral("  "));
    }
    // Entries are separated by "|", and the breaks between the literals mean nothing. An ordinary
    // item is its text, a space and its command number, so "&Undo" with 501 reads "&Undo 501". The
    // text after a tab is the shortcut shown beside the item.
    const QString expected = QStringLiteral(
        "&File|  &Load Image... 101|  &Save Image... 102|  Save Colour C&ycle... 1100|  --|  &Load "
        "Parameters... 103|  Save "
        "&Parameters... 104|"
        "  --|  Run Script... 666|  Edit Script... 667|  --|  E&xit 199|"
        "&Edit|  &Undo 501|"
        "&Image|  &Attributes... 201|  &View 202|  &Generate 203|"
        "P&alette|  &Custom... 311|  Custom >|    Edit 899|    --|    Reverse 852|    Invert 853|    --|"
        "    Load... 854|    Save... 855|  --|  &Gray 301|  &Blue 302|  Cya&n 303|  &Green 304|  &Yellow 305|"
        "  &Red 306|  &Magenta 307|  --|  Fractal &1... 308|  Fractal &2... 309|  Fractal &4... 310|"
        "&Wave Type|  Cosine 401|  Cosine 2 402|  Cosine 3 403|  Cosine 4 404|  --|  1-cosine 405|"
        "  1-cosine 2 406|  1-cosine 3 407|  1-cosine 4 408|  --|  Triangle 409|  Noize... 410|  Bump 411|"
        "Plot &Mode|  Realtime Plot 950|  --|  Normal 701|  Mix 25% 702|  Mix 50% 703|  Mix 75% 704|  XOR "
        "705|"
        "  Modulus 706|  Filter 707|"
        "&Help|  &Index...\tF1 901|  --|  &About... 999");
    QCOMPARE(lines.join(QLatin1Char('|')), expected);
}

namespace {

// Lists the checked items by command number, in the order of the array: palette kinds from 301,
// wave types from 401, plot modes from 701, then the realtime plot switch. It reads the menu
// actions and not the settings, so it tells what the user would see.
QStringList Checked(MainWindow& w) {
    QStringList ids;
    for (int id : {301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 401, 402, 403, 404,
                   405, 406, 407, 408, 409, 410, 411, 701, 702, 703, 704, 705, 706, 707, 950})
        if (w.Action(id)->isChecked()) ids << QString::number(id);
    return ids;
}

}  // namespace

// Changes the palette kind, wave type and plot mode in turn by menu, script, loaded set and loaded
// bitmap, and checks after each that the menus show the new choice. Every stage starts from the
// marks the one before it left, so the order matters.
void MainWindowTest::CheckMarksFollowMenusScriptsAndSets() {
    ShellFixture f;
    QCOMPARE(Checked(f.w()).join(QLatin1Char(' ')), QStringLiteral("301 401 701 950"));
    // Menus (posted as a click posts them).
    for (int id : {306, 411, 705, 950}) f.w().Action(id)->trigger();
    // 950 was checked at the start and works as a switch, so triggering it once removes it, while
    // the other three replace the mark in their own group.
    QTRY_COMPARE(Checked(f.w()).join(QLatin1Char(' ')), QStringLiteral("306 411 705"));
    // "Noize..." with Cancel still selects Noize; a cancelled fractal seed changes nothing.
    f.w().Action(410)->trigger();
    f.w().Action(308)->trigger();
    // Waiting for both number questions makes sure that both posted commands have run. The marks
    // alone would not tell, since they look the same before and after the cancelled fractal seed.
    QTRY_COMPARE(f.numberTitles.size(), size_t(2));
    QCOMPARE(Checked(f.w()).join(QLatin1Char(' ')), QStringLiteral("306 410 705"));
    // A click on a checked item that is refused or cancelled keeps the marks true.
    f.w().Action(705)->trigger();
    QTRY_COMPARE(Checked(f.w()).join(QLatin1Char(' ')), QStringLiteral("306 410 705"));

    // A script run from the window.
    const std::string script = f.Path("marks.pxs");
    {
        // The script names no palette kind, so 306 has to survive it. The file is closed before
        // the command is triggered, so that its text has left the stdio buffer when the script is
        // read.
        FILE* out = std::fopen(script.c_str(), "w");
        std::fputs("!Wave_Type Triangle\n!Plot_Mode Mix50\n", out);
        std::fclose(out);
    }
    // The answer to the file question has to be queued before the command that asks it.
    f.files.push_back(script);
    f.w().Action(666)->trigger();
    QTRY_COMPARE(Checked(f.w()).join(QLatin1Char(' ')), QStringLiteral("306 409 703"));

    // A loaded set brings its palette kind, wave type and plot mode.
    f.host.dialogs.askSetToSave = [](QWidget*, const std::vector<std::string>&) {
        // Saving and loading both answer "mine", so the load below reads the set that was just
        // saved.
        return std::optional<std::string>("mine");
    };
    f.host.dialogs.askSetToLoad = [](QWidget*, const std::vector<std::string>&) {
        return std::optional<std::string>("mine");
    };
    f.w().Command(1052);
    // Moves all three choices away from the saved ones; otherwise the load would pass without
    // restoring anything.
    for (int id : {301, 401, 701}) f.w().Command(id);
    QCOMPARE(Checked(f.w()).join(QLatin1Char(' ')), QStringLiteral("301 401 701"));
    f.w().Command(1051);
    QCOMPARE(Checked(f.w()).join(QLatin1Char(' ')), QStringLiteral("306 409 703"));

    // A bitmap read makes the palette Custom.
    f.files.push_back(f.Path("marks.bmp"));
    f.w().Command(102);
    // The name given as marks.bmp is asked for in capitals here, the form in which the image is
    // saved. On a file system that tells case apart the small letters would not find it.
    f.files.push_back(f.Path("MARKS.BMP"));
    f.w().Command(101);
    // Palette kinds count from 0 while their menu items count from 301, so kind 10 has its mark at
    // 301 + 10 = 311.
    QCOMPARE(f.p().settings.PaletteType, 10);
    QCOMPARE(Checked(f.w()).join(QLatin1Char(' ')), QStringLiteral("311 409 703"));
}

// Goes from a function to a header and on to another function, checking that the edit boxes go and
// come with the panel and that a header draws nothing.
void MainWindowTest::HeaderRowEmptiesThePanel() {
    ShellFixture f;
    QVERIFY(f.p().panel.FieldCount() > 0);
    f.w().List()->setCurrentRow(14);  // " Random", as a click selects it
    QCOMPARE(f.p().settings.CurrentFunction, 15);
    QCOMPARE(f.p().panel.FieldCount(), 0);
    // Checked without waiting, so the old edit boxes must be gone from the canvas by the time
    // setCurrentRow returns.
    QVERIFY(f.w().Canvas()->findChildren<QLineEdit*>().isEmpty());
    // A copy, to be compared after the preview and generate commands have both run on the header.
    const std::vector<uint8_t> before = f.p().images.preview.pixels;
    f.w().Command(1001);
    f.w().Command(1010);
    QVERIFY(f.w().Display() != nullptr);  // the display opens; nothing is drawn
    QVERIFY(f.p().images.preview.pixels == before);
    // Back to a function: its panel returns with one edit box per field.
    f.w().List()->setCurrentRow(8);
    QCOMPARE(f.p().settings.CurrentFunction, 9);
    int edits = 0;
    for (int i = 0; i < f.p().panel.FieldCount(); ++i) edits += f.w().Panel().Edit(i) != nullptr;
    // The canvas must hold exactly as many edit boxes as the panel knows of; one left over from an
    // earlier function would make the counts differ.
    QCOMPARE(f.w().Canvas()->findChildren<QLineEdit*>().size(), edits);
}

// Pushes the preview size against both ends, 16 x 16 and 2 x 2 layout units, with more presses
// than it takes to get there, so that the surplus ones must leave the size alone.
void MainWindowTest::PreviewSizeStaysWithinItsLimits() {
    ShellFixture f;
    const int X = f.w().Units().X, Y = f.w().Units().Y;
    f.w().Command(1001);
    // Shows that the preview command really draws something, without which the blank check further
    // down would prove nothing.
    QVERIFY(std::any_of(f.p().images.preview.pixels.begin(), f.p().images.preview.pixels.end(),
                        [](uint8_t v) { return v != 0; }));
    for (int i = 0; i < 40; ++i) f.w().Command(1002);
    QCOMPARE(f.p().settings.PreviewWidth, 16 * X);
    QCOMPARE(f.p().settings.PreviewHeight, 16 * Y);
    f.w().Command(1001);
    f.w().Command(1002);  // at the largest size: still allocated anew, blank
    QCOMPARE(f.p().settings.PreviewWidth, 16 * X);
    QVERIFY(std::all_of(f.p().images.preview.pixels.begin(), f.p().images.preview.pixels.end(),
                        [](uint8_t v) { return v == 0; }));
    for (int i = 0; i < 40; ++i) f.w().Command(1003);
    QCOMPARE(f.p().settings.PreviewWidth, 2 * X);
    QCOMPARE(f.p().settings.PreviewHeight, 2 * Y);
    // The backdrop follows the size, centred in its frame.
    const QRect r = f.w().PreviewRect();
    QCOMPARE(r.size(), QSize(2 * X, 2 * Y));
    // The frame's left edge plus half its width, less half the preview's width. With X = 8 that is
    // 8 + 64 - 8 = 64, so the backdrop covers columns 64 to 79 and leaves 56 on either side within
    // the frame.
    QCOMPARE(r.left(), X + (16 * X) / 2 - X);
    const QImage shot = f.w().Canvas()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(r.topLeft())), QColor(Qt::black));
    // One pixel left of the backdrop is the frame's light grey, so the black area is no wider than
    // PreviewRect says.
    QCOMPARE(QColor(shot.pixel(r.left() - 1, r.top())), QColor(192, 192, 192));
}

// Draws a preview and takes it back, once with the plain U key and once with Alt+U. What undo
// brings back is the blank picture from before the drawing, so blankness is the sign that it
// worked.
void MainWindowTest::UndoByKeyAndByAccelerator() {
    ShellFixture f;
    // Looks at the current preview buffer at each call instead of keeping a copy, as the drawing
    // and the undo both change it.
    auto blank = [&] {
        return std::all_of(f.p().images.preview.pixels.begin(), f.p().images.preview.pixels.end(),
                           [](uint8_t v) { return v == 0; });
    };
    f.w().Command(1001);
    QVERIFY(!blank());
    QTest::keyClick(f.w().Canvas(), Qt::Key_U);
    QVERIFY(blank());
    f.w().Command(1001);
    QVERIFY(!blank());
    QTest::keyClick(&f.w(), Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(blank());
}

// Clicks a button belonging to the current function's panel, then sends the same command number
// while another function is current, which must leave that function's parameters as they are.
void MainWindowTest::ModuleButtonsReachTheirModule() {
    ShellFixture f;  // Cross Waves: its buttons double and halve the frequencies
    // The empty case is tested first because front() on an empty vector is undefined; the null
    // pointer then fails the check below in an orderly way.
    MyButton* twice = f.w().Panel().Buttons().empty() ? nullptr : f.w().Panel().Buttons().front();
    QVERIFY(twice);
    // The number is kept because the button goes away with its panel when the row changes.
    const int id = twice->Id();
    const QString before = f.w().Panel().Edit(0)->text();
    QTest::mouseClick(twice, Qt::LeftButton);
    QTRY_VERIFY(f.w().Panel().Edit(0)->text() != before);
    // The same id with another function current does nothing.
    f.w().List()->setCurrentRow(8);
    const std::string clouds = f.p().panel.Text(0);
    f.w().Command(id);  // the panel's buttons are gone with it
    QCOMPARE(f.p().panel.Text(0), clouds);
}

// Walks through the window's keys twice, on the canvas and then in the function list, where the
// list must not keep them for itself. After that come the palette editor's ways in and the exit.
// The help and about counts run on through the test.
void MainWindowTest::KeysHelpAboutPaletteEditorAndExit() {
    ShellFixture f;
    // Focus and accelerators depend on the window being active, so nothing is sent before it is.
    QVERIFY(QTest::qWaitForWindowActive(&f.w()));
    QTest::keyClick(f.w().Canvas(), Qt::Key_F1);
    QCOMPARE(f.helps, 1);
    f.w().Action(901)->trigger();
    f.w().Action(999)->trigger();
    QTRY_COMPARE(f.helps, 2);
    QTRY_COMPARE(f.abouts, 2);  // one at start-up

    // Shift is held from its key-down to its key-up.
    QTest::keyPress(f.w().Canvas(), Qt::Key_Shift);
    QVERIFY(f.p().palette.ShiftHeld);
    QTest::keyRelease(f.w().Canvas(), Qt::Key_Shift);
    QVERIFY(!f.p().palette.ShiftHeld);
    // Pointer moves over the window's own area give PointerX.
    QTest::mouseMove(f.w().Canvas(), QPoint(123, 5));
    QCOMPARE(f.p().palette.PointerX, 123);
    // The window's keys pressed in its function list are the window's: F1, Shift, Tab.
    f.w().List()->setFocus();
    QTest::keyClick(f.w().List(), Qt::Key_F1);
    QCOMPARE(f.helps, 3);
    QTest::keyPress(f.w().List(), Qt::Key_Shift);
    QVERIFY(f.p().palette.ShiftHeld);
    QTest::keyRelease(f.w().List(), Qt::Key_Shift);
    QTest::keyClick(f.w().List(), Qt::Key_Tab);
    // Qt would normally use Tab to move the focus; here it starts the colour cycling, and the
    // focus check at the end of this part confirms that the list kept the keyboard.
    QVERIFY(f.p().palette.CyclingActive);
    QTest::keyClick(f.w().List(), Qt::Key_Escape);
    QVERIFY(!f.p().palette.CyclingActive);
    QVERIFY(f.w().List()->hasFocus());

    // The palette editor from the menu, the accelerator and the button; it follows
    // palette changes made in the main window.
    QVERIFY(f.w().Palette() == nullptr);
    // The palette editor does not exist until it is first asked for. Hiding it afterwards must not
    // destroy it, as the next lines go on using the pointer that Palette() returns.
    f.w().Command(1053);
    QVERIFY(f.w().Palette() != nullptr);
    QVERIFY(f.w().Palette()->isVisible());
    f.w().Palette()->hide();
    QTest::keyClick(&f.w(), Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(f.w().Palette()->isVisible());
    f.w().Command(303);
    QCOMPARE(f.p().settings.PaletteType, 2);

    f.w().Action(199)->trigger();
    QTRY_VERIFY(!f.w().isVisible());
}

// The program itself in a terminal: what it answers without a window, and where no
// window can be shown a message and exit code 2, not an abort.
void MainWindowTest::WithoutAReachableDisplayItSaysSo() {
    // The ending shared by the messages for a display that cannot be opened and for a platform
    // plugin that is not installed.
    const QString batchHint = QStringLiteral("; to run a script without a window, use pixloom-batch.\n");
    struct Case {
        QString platform, display;
        QStringList args;
        int status;
        QString end;  // how stderr ends, or stdout for status 0
    };
    // An empty platform or display means that the variable is not set at all. The two cases with
    // bad arguments run on the offscreen platform, so their exit code 2 comes from the arguments
    // and not from a lack of display.
    const Case cases[] = {
        {{},
         QStringLiteral(":987"),
         {},
         2,
         QStringLiteral("pixloom: the display :987 cannot be opened") + batchHint},
        {{},
         {},
         {},
         2,
         QStringLiteral(
             "pixloom: there is no display to show the window on; to run a script without one, use "
             "pixloom-batch SCRIPT.\n")},
        {QStringLiteral("nosuchplugin"),
         {},
         {},
         2,
         QStringLiteral("pixloom: Qt's platform plugin \"nosuchplugin\" is not installed") + batchHint},
        {{}, {}, {QStringLiteral("--version")}, 0, QStringLiteral("pixloom " PIXLOOM_VERSION_TEXT "\n")},
        {{}, {}, {QStringLiteral("-V")}, 0, QStringLiteral("pixloom " PIXLOOM_VERSION_TEXT "\n")},
        {{}, {}, {QStringLiteral("--help")}, 0, QStringLiteral("without a window, use pixloom-batch.\n")},
        {QStringLiteral("offscreen"),
         {},
         {QStringLiteral("--bogus")},
         2,
         QStringLiteral("pixloom: unknown option '--bogus'\nusage: pixloom [SCRIPT]\n       pixloom --help | "
                        "--version\n")},
        {QStringLiteral("offscreen"),
         {},
         {QStringLiteral("a.pxs"), QStringLiteral("b.pxs")},
         2,
         QStringLiteral(
             "pixloom: a second script 'b.pxs' (one script at a time)\nusage: pixloom [SCRIPT]\n       "
             "pixloom --help | --version\n")},
    };
    for (const Case& c : cases) {
        // The three variables are removed first so that the result does not depend on the desktop
        // the tests are started from; each case then puts back only what it needs.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
        if (!c.display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), c.display);
        if (!c.platform.isEmpty()) env.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(QStringLiteral(PIXLOOM_DESKTOP), c.args);
        // The limit also catches a program that opens its window and stays, which would otherwise
        // hold up the test.
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), c.status);
        const QString text =
            QString::fromLocal8Bit(c.status == 0 ? run.readAllStandardOutput() : run.readAllStandardError());
        // Only the end is compared, since Qt may print lines of its own before the program's
        // message. The full text is shown on failure.
        QVERIFY2(text.endsWith(c.end), qPrintable(text));
    }
}

// A script named on the command line takes the names in it from its own folder.
void MainWindowTest::AScriptRunsInItsOwnFolder() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("scripts")));
    // EnterScriptFolder changes the working directory of the whole process, so the old one is
    // noted here to be put back.
    const std::string saved = std::filesystem::current_path().string();
    QVERIFY(QDir::setCurrent(dir.path()));
    const std::string script = EnterScriptFolder("scripts/anim.pxs");
    const std::string here = std::filesystem::current_path().string();
    // Restored before the first comparison: a failing QCOMPARE returns at once and would leave the
    // later tests in a temporary folder that is about to be deleted.
    std::filesystem::current_path(saved);
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, which the working directory would show resolved.
    const std::string folder = std::filesystem::canonical(dir.path().toStdString() + "/scripts").string();
    QCOMPARE(std::filesystem::canonical(here).string(), folder);
    QCOMPARE(std::filesystem::path(script).parent_path().string(),
             std::filesystem::path(dir.path().toStdString()).string() + "/scripts");
    // "-" and a script in a folder that does not exist come back unchanged, and neither moves the
    // working directory.
    QCOMPARE(EnterScriptFolder("-"), std::string("-"));
    QCOMPARE(EnterScriptFolder("nowhere/x.pxs"), std::string("nowhere/x.pxs"));
    QCOMPARE(std::filesystem::current_path().string(), saved);
}

// A message box is owned by the modal dialog open, else the active window (the palette
// editor's file messages), else the main window.
void MainWindowTest::MessagesStandOverTheWindowInFront() {
    ShellFixture f;
    QWidget* owner = nullptr;
    f.host.dialogs.showMessage = [&](QWidget* parent, std::string_view, std::string_view, MessageButtons,
                                     MessageIcon) {
        owner = parent;
        return MessageAnswer::Ok;
    };
    auto ask = [&] {
        // Cleared before each question, so that an owner left from the previous one cannot pass
        // for the new answer.
        owner = nullptr;
        f.host.ShowMessage("text", "caption", MessageButtons::Ok, MessageIcon::None);
        return owner;
    };
    QVERIFY(QTest::qWaitForWindowActive(&f.w()));
    QCOMPARE(ask(), &f.w());
    f.w().Command(1053);
    QTRY_COMPARE(QApplication::activeWindow(), f.w().Palette());
    QCOMPARE(ask(), f.w().Palette());
    // Its parent is the palette editor, which was the owner a moment ago; the dialog itself must
    // now take precedence.
    QDialog modal(f.w().Palette());
    modal.setModal(true);
    modal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&modal));
    QCOMPARE(ask(), &modal);
    // Left open, the dialog would own the next message as well and keep clicks from the editor
    // beneath it.
    modal.close();

    // The editor's overwrite question stands over the editor, whichever window the
    // platform made active when the file dialog closed.
    const std::string existing = f.Path("old.pal");
    // Creates an empty file, so that saving under this name has something to overwrite and must
    // ask.
    QFile(QString::fromStdString(existing)).open(QIODevice::WriteOnly);
    f.w().Palette()->SetFileDialogs({}, [&](QWidget*, const FileQuestion&) {
        // Activates the main window just before the file name is returned, so a message owned by
        // whichever window is active would end up over the wrong one.
        f.w().activateWindow();
        return std::optional<std::string>(existing);
    });
    std::vector<std::pair<QWidget*, std::string>> asked;
    f.host.dialogs.showMessage = [&](QWidget* parent, std::string_view, std::string_view caption,
                                     MessageButtons, MessageIcon) {
        asked.emplace_back(parent, std::string(caption));
        return MessageAnswer::Cancel;
    };
    // The button is looked up by its label within the editor.
    for (QPushButton* b : f.w().Palette()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Save Palette")) QTest::mouseClick(b, Qt::LeftButton);
    // Exactly one question, checked before its entry is read below.
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0].first, f.w().Palette());
    QCOMPARE(asked[0].second, std::string("Query"));
}

// A script from anywhere (a download) may write in its own folder; a file elsewhere is
// asked about first, No being the default, and No stops the script.
void MainWindowTest::RunScriptAsksBeforeWritingOutsideTheScriptsFolder() {
    ShellFixture f;
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("scripts")));
    const std::string script = root + "/scripts/run.pxs";
    // The second path begins with the script's folder but leaves it through "..", so comparing the
    // beginnings of the paths would not be enough to spot it. The stream is a temporary that is
    // closed at the end of this statement, before the script is run.
    std::ofstream(script, std::ios::binary)
        << "!Image 8 8\n/static\n!Generate\n!Save " << root << "/scripts/in\n!SavePalette " << root
        << "/scripts/../out.pal\n!Save " << root << "/scripts/late\n";
    std::vector<MessageButtons> asked;
    f.host.dialogs.showMessage = [&](QWidget*, std::string_view, std::string_view, MessageButtons buttons,
                                     MessageIcon) {
        asked.push_back(buttons);
        return MessageAnswer::No;
    };
    f.files.push_back(script);
    f.w().Command(kCmdRunScript);
    // Three commands write files but only one question is asked: the save to "in" went through
    // without one, and the script never got as far as "late".
    QCOMPARE(asked, std::vector<MessageButtons>{MessageButtons::YesNoDefaultNo});
    QVERIFY(QFile::exists(QString::fromStdString(root + "/scripts/IN.BMP")));
    QVERIFY(!QFile::exists(QString::fromStdString(root + "/out.pal")));
    // This file would have been in the script's own folder and needed no question, so its absence
    // shows that No ended the script and did not merely skip one command.
    QVERIFY(!QFile::exists(QString::fromStdString(root + "/scripts/LATE.BMP")));
}

}  // namespace pixloom::shell::test

QTEST_MAIN(pixloom::shell::test::MainWindowTest)
#include "main_window_test.moc"
