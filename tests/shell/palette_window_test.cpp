// The palette editor window on the offscreen platform: its geometry and controls, the
// swatch grid and its clicks, the armed operations, the sliders, the files.
// The engine's headers come first: Qt's `slots` keyword macro would clash with them.
#include "program/program.h"
#include "program/program_palette.h"
#include "shell/palette_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace pixloom::shell {
namespace {

// A host that counts the notifications the editor causes and answers nothing.
class CountingHost : public Host {
public:
    MessageAnswer ShowMessage(std::string_view, std::string_view, MessageButtons, MessageIcon) override {
        ++messages;
        return MessageAnswer::Ok;
    }
    void CheckMarksChanged() override { ++checkMarks; }
    void PaletteChanged() override { ++paletteChanges; }
    Surface* OpenDisplay() override { return nullptr; }
    Surface* PreviewSurface() override { return nullptr; }
    std::optional<std::string> AskOpenFile(const FileQuestion&) override { return std::nullopt; }
    std::optional<std::string> AskSaveFile(const FileQuestion&) override { return std::nullopt; }
    std::optional<std::string> AskSetToSave(const std::vector<std::string>&) override { return std::nullopt; }
    std::optional<std::string> AskSetToLoad(const std::vector<std::string>&) override { return std::nullopt; }
    std::optional<int> AskNumber(std::string_view, std::string_view, int) override { return std::nullopt; }

    int messages = 0, checkMarks = 0, paletteChanges = 0;
};

}  // namespace

// Qt Test runs the private slots as separate tests. Each one builds its own Fixture, so no
// palette, selection or counter carries over from one test to the next.
class PaletteWindowTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // The order of these calls matters: the table has to exist before BuildPalette fills it,
        // and the window opens on a finished grey palette. The lambda captures this, so the
        // Fixture must stay where it was built as long as the window lives.
        Fixture() : program(host) {
            AllocatePaletteTable(program);
            BuildPalette(program);  // grey
            window = std::make_unique<PaletteWindow>(program, &owner, [this] { ++callbacks; });
            window->Open();
        }
        // The index is checked by at(), so an entry past the current table throws instead of
        // reading stray memory.
        PaletteEntry& At(int i) { return program.palette.table.at(static_cast<size_t>(i)); }
        // Distinct colours in every entry.
        void Pattern() {
            // The values go straight into the table without any notice, so neither counter moves
            // and the window is not told. Blue wraps at 256: entry 40 becomes (40, 215, 120),
            // while entry 100 becomes (100, 155, 44) because 300 - 256 = 44. The loop follows the
            // table's size, so a test that changes ColorCount must reallocate before it calls
            // this.
            for (size_t i = 0; i < program.palette.table.size(); ++i)
                program.palette.table[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(3 * i), 1};
        }
        // The search goes by the visible caption, which has to match exactly, as in "Contr. +". No
        // match gives nullptr, and Press hands the result on without a check.
        QPushButton* Button(const char* text) {
            for (QPushButton* b : window->findChildren<QPushButton*>())
                if (b->text() == text) return b;
            return nullptr;
        }
        // Sliders and edit fields are found by object name, a colour name plus "Slider" or "Edit",
        // so renaming these objects in the window breaks the lookups.
        QScrollBar* Slider(const char* name) {
            return window->findChild<QScrollBar*>(QString(name) + "Slider");
        }
        QString Edit(const char* name) {
            return window->findChild<QLineEdit*>(QString(name) + "Edit")->text();
        }
        // The swatches are 14 pixels apart, so adding 7 to both coordinates lands in the middle of
        // one and not on its outline. The click goes to the window itself, not to a child widget.
        void ClickEntry(int i) {
            const SwatchCorner at = SwatchPosition(i);
            QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(at.x + 7, at.y + 7));
        }
        void Press(const char* text) { QTest::mouseClick(Button(text), Qt::LeftButton); }
        // An armed operation is recognised from outside by its cursor: the window shows a bitmap
        // cursor while it waits for the second swatch.
        bool Armed() const { return window->cursor().shape() == Qt::BitmapCursor; }

        // The order of the members counts. The host must exist before the program that is built on
        // it. The window is destroyed before its parent widget, so the parent never deletes a
        // child that the unique_ptr also owns.
        CountingHost host;
        Program program;
        QWidget owner;
        std::unique_ptr<PaletteWindow> window;
        // Counts the calls of the function given to the window. The tests expect one for each
        // operation that changes colours and none for a mere selection.
        int callbacks = 0;
    };

private Q_SLOTS:
    void OpensAsTheCustomPaletteWithItsGeometry();
    void EveryControlAtItsPlace();
    void ReopensAtItsLastPositionAndKeepsTheSliders();
    void OkayCancelAndEscCloseWithoutUndoing();
    void ClickSelectsAndTheSlidersFollow();
    void ClickBeyondColorCountSelectsNothing();
    void SpreadTenToTwentyThroughTheWindow();
    void SameSwatchWithCopyArmedDisarms();
    void SliderWithoutSelectionChangesOnlyTheSlider();
    void SliderWithSelectionWritesTheEntry();
    void ContrastReverseAndInvertButtons();
    void SaveAndLoadThroughTheDialogs();
    void OtherFormatsThroughTheButtons();
    void CyclingIgnoresInput();
    void GrabShowsTheSwatches();
};

void PaletteWindowTest::OpensAsTheCustomPaletteWithItsGeometry() {
    Fixture f;
    PaletteWindow& w = *f.window;
    const int v = w.LayoutUnit();
    // The unit depends on the font in use, so the expected sizes are formulas in v and not fixed
    // pixels.
    QCOMPARE(v, PaletteLayoutUnit(w.font()));
    // The lowest buttons end at 13v + 136, which has to stay within 16v + 122. That needs 3v >=
    // 14: v = 4 gives 188 against 186 and is too small, v = 5 gives 201 against 202 and just fits.
    QVERIFY(v >= 5);  // the lowest controls fit inside 16v + 122
    qInfo("layout unit v = %d (font %s), client %dx%d", v, qPrintable(w.font().toString()), w.width(),
          w.height());
    QCOMPARE(w.windowTitle(), QString("Custom Palette"));
    QCOMPARE(w.size(), QSize(640, 16 * v + 122));
    QCOMPARE(w.minimumSize(), w.maximumSize());  // no sizing border
    QVERIFY(w.isWindow());
    // The window has a parent for ownership and still counts as a window of its own, which the
    // check before this one shows.
    QCOMPARE(w.parentWidget(), &f.owner);
    QCOMPARE(f.program.settings.PaletteType, Setting(PaletteKind::Custom));
    QCOMPARE(f.host.checkMarks, 1);
    QVERIFY(w.isVisible());
    // At most one: opening again changes nothing.
    f.program.settings.PaletteType = Setting(PaletteKind::Gray);
    // Gray was put in as a marker. A second run of the opening steps would turn it back to Custom
    // and raise checkMarks to 2, as reopening a closed window does.
    w.Open();
    QCOMPARE(f.program.settings.PaletteType, Setting(PaletteKind::Gray));
    QCOMPARE(f.host.checkMarks, 1);
    QCOMPARE(f.owner.findChildren<PaletteWindow*>().size(), 1);
}

void PaletteWindowTest::EveryControlAtItsPlace() {
    Fixture f;
    const int v = f.window->LayoutUnit();
    struct Place {
        const char* text;
        int x, y, width, height;
    };
    const Place buttons[] = {
        {"Copy", 10, 136, 100, 3 * v},
        {"Swap", 120, 136, 100, 3 * v},
        {"Spread", 230, 136, 100, 3 * v},
        {"Contr. +", 10, 6 * v + 136, 100, 3 * v},
        {"Contr. -", 120, 6 * v + 136, 100, 3 * v},
        {"Reverse", 230, 6 * v + 136, 100, 3 * v},
        {"Invert", 340, 6 * v + 136, 100, 3 * v},
        {"Okay", 10, 10 * v + 136, 100, 3 * v},
        {"Cancel", 340, 10 * v + 136, 100, 3 * v},
        {"Load Palette", 480, 6 * v + 136, 120, 3 * v},
        {"Save Palette", 480, 10 * v + 136, 120, 3 * v},
    };
    // The count catches a button that is not in the table, and the loop below catches one that is
    // missing or misplaced.
    QCOMPARE(f.window->findChildren<QPushButton*>().size(), 11);
    for (const Place& b : buttons) {
        QPushButton* button = f.Button(b.text);
        QVERIFY2(button, b.text);
        QCOMPARE(button->geometry(), QRect(b.x, b.y, b.width, b.height));
    }
    const char* names[3] = {"Red", "Green", "Blue"};
    QCOMPARE(f.window->findChildren<QLabel*>().size(), 3);
    for (int c = 0; c < 3; ++c) {
        // The three colour blocks are 6v apart. With v = 8 the green block has top = 48: its label
        // starts at y = 62, its edit field runs from 58 to 82 and its slider starts at 85, three
        // pixels below the field.
        const int top = 6 * v * c;
        QLabel* label = nullptr;
        for (QLabel* l : f.window->findChildren<QLabel*>())
            if (l->text() == names[c]) label = l;
        QVERIFY2(label, names[c]);
        // Starting v / 2 lower than the edit field centres a label 2v high beside a field 3v high.
        // The division is whole, so an odd v rounds down.
        QCOMPARE(label->geometry(), QRect(426, v / 2 + top + 10, 60, 2 * v));
        auto* edit = f.window->findChild<QLineEdit*>(QString(names[c]) + "Edit");
        QCOMPARE(edit->geometry(), QRect(486, top + 10, 60, 3 * v));
        QCOMPARE(edit->text(), QString("0"));
        QScrollBar* slider = f.Slider(names[c]);
        QCOMPARE(slider->geometry(), QRect(426, top + 3 * v + 13, 200, 2 * v));
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 255);
    }
}

void PaletteWindowTest::ReopensAtItsLastPositionAndKeepsTheSliders() {
    Fixture f;
    f.ClickEntry(100);  // grey 109
    f.window->move(120, 80);
    // The position is read back instead of being assumed to be (120, 80), so the test compares
    // with what the platform really set.
    const QPoint at = f.window->pos();
    f.Press("Okay");
    QVERIFY(!f.window->isVisible());
    f.window->Open();
    QCOMPARE(f.window->pos(), at);
    QCOMPARE(f.host.checkMarks, 2);
    // -1 stands for no selected entry.
    QCOMPARE(f.window->Editor().SelectedEntry, -1);  // a fresh start, but the sliders stay
    QCOMPARE(f.Edit("Red"), QString("109"));
    QCOMPARE(f.Slider("Blue")->value(), 109);
}

void PaletteWindowTest::OkayCancelAndEscCloseWithoutUndoing() {
    for (const char* how : {"Okay", "Cancel", "Esc"}) {
        // A new Fixture for each way of closing means that every round starts from the grey
        // palette and inverts it just once.
        Fixture f;
        f.Press("Invert");
        if (QString(how) == "Esc") {
            QTest::keyClick(f.window.get(), Qt::Key_Escape);
        } else {
            f.Press(how);
        }
        QVERIFY2(!f.window->isVisible(), how);
        // Entry 0 of the grey palette is black, so a red of 255 shows that the inversion outlived
        // the closing, even by Cancel or Esc.
        QCOMPARE(f.At(0).red, uint8_t(255));  // the inverted grey stays
    }
}

void PaletteWindowTest::ClickSelectsAndTheSlidersFollow() {
    Fixture f;
    f.Pattern();
    f.ClickEntry(40);
    QCOMPARE(f.window->Editor().SelectedEntry, 40);
    QCOMPARE(f.Edit("Red"), QString("40"));
    QCOMPARE(f.Edit("Green"), QString("215"));
    QCOMPARE(f.Edit("Blue"), QString("120"));
    QCOMPARE(f.Slider("Green")->value(), 215);
    QCOMPARE(f.callbacks, 0);  // a selection changes no colour
    // Outside the grid nothing happens.
    QTest::mouseClick(f.window.get(), Qt::LeftButton, {}, QPoint(416, 20));
    // The grid has 29 columns and 8 rows of 14 pixels from (10, 10), so it ends at x = 10 + 29 *
    // 14 = 416 and y = 10 + 8 * 14 = 122. Both clicks hit the first pixel outside, one on the
    // right and one below.
    QTest::mouseClick(f.window.get(), Qt::LeftButton, {}, QPoint(20, 122));
    QCOMPARE(f.window->Editor().SelectedEntry, 40);
}

void PaletteWindowTest::ClickBeyondColorCountSelectsNothing() {
    Fixture f;
    f.program.settings.ColorCount = 100;
    // The table has to follow the new ColorCount before Pattern fills it. The valid entries are
    // then 0 to 99.
    AllocatePaletteTable(f.program);
    f.Pattern();
    f.ClickEntry(99);
    QCOMPARE(f.window->Editor().SelectedEntry, 99);
    // With Copy armed, a click that wrongly counted as a target would copy a colour and raise
    // callbacks. Entry 100 is the first one past the end and 231 the last place in the grid.
    f.Press("Copy");
    f.ClickEntry(100);
    f.ClickEntry(231);
    QCOMPARE(f.window->Editor().SelectedEntry, 99);
    QCOMPARE(f.Edit("Red"), QString("99"));
    QCOMPARE(f.callbacks, 0);
}

void PaletteWindowTest::SpreadTenToTwentyThroughTheWindow() {
    Fixture f;
    f.Pattern();
    f.program.settings.PaletteType = Setting(PaletteKind::Custom);
    const PaletteEntry twenty = f.At(20);
    // The flag is cleared as a marker. The spread sets flags to 1 on the entries it writes, so a 0
    // that is still there afterwards shows that the end entry was not written.
    f.At(20).flags = 0;
    f.Press("Spread");
    QVERIFY(!f.Armed());  // nothing selected yet: not armed
    f.ClickEntry(10);
    f.Press("Spread");
    QVERIFY(f.Armed());
    // The count is taken just before the second click, so notices from opening the window do not
    // matter.
    const int changes = f.host.paletteChanges;
    f.ClickEntry(20);
    QVERIFY(!f.Armed());
    QCOMPARE(f.callbacks, 1);
    QCOMPARE(f.host.paletteChanges, changes + 1);
    for (int i = 10; i < 20; ++i) {
        // The start entry is included and the end entry is not. For entry 15 the formula gives 10
        // + 10 * 5 / 10 = 15.
        QCOMPARE(f.At(i).red, uint8_t(10 + (20 - 10) * (i - 10) / 10));
        QCOMPARE(f.At(i).flags, uint8_t(1));
    }
    // A falling component works the same way: green goes from 245 to 235, and halfway it is 245 +
    // int(-5.0) = 240.
    QCOMPARE(f.At(15).green, uint8_t(245 + int((235 - 245) * 0.5)));
    QCOMPARE(f.At(20).red, twenty.red);
    QCOMPARE(f.At(20).flags, uint8_t(0));
    // The target of a finished operation becomes the new selection.
    QCOMPARE(f.window->Editor().SelectedEntry, 20);
}

void PaletteWindowTest::SameSwatchWithCopyArmedDisarms() {
    Fixture f;
    f.Pattern();
    f.ClickEntry(7);
    f.Press("Copy");
    QVERIFY(f.Armed());
    // The second click on the source swatch cancels the operation instead of copying the entry
    // onto itself, so no callback follows.
    f.ClickEntry(7);
    QVERIFY(!f.Armed());
    QCOMPARE(f.window->Editor().PendingPaletteOp, PaletteOp::None);
    f.ClickEntry(8);  // nothing is armed any more
    // If Copy were still armed, entry 8 would have received the red 7 of entry 7.
    QCOMPARE(f.At(8).red, uint8_t(8));
    QCOMPARE(f.callbacks, 0);
}

void PaletteWindowTest::SliderWithoutSelectionChangesOnlyTheSlider() {
    Fixture f;
    f.Pattern();
    const std::vector<PaletteEntry> before = f.program.palette.table;
    // Both the table and the notice count are recorded, since without a selection a slider may
    // change neither.
    const int changes = f.host.paletteChanges;
    QScrollBar* red = f.Slider("Red");
    red->triggerAction(QAbstractSlider::SliderPageStepAdd);
    red->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A page step is 16 and a single step is 1, so from 0 the two actions give 17.
    QCOMPARE(red->value(), 17);
    QCOMPARE(f.Edit("Red"), QString("17"));
    QCOMPARE(f.Edit("Green"), QString("0"));
    red->triggerAction(QAbstractSlider::SliderToMaximum);
    red->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // limited
    QCOMPARE(f.Edit("Red"), QString("255"));
    red->triggerAction(QAbstractSlider::SliderToMinimum);
    // A page step down from 0 stays at 0, just as the single step up from 255 stayed at 255.
    red->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(red->value(), 0);
    QCOMPARE(f.window->Editor().SliderRGB[0], 0);
    QCOMPARE(f.host.paletteChanges, changes);
    QCOMPARE(f.callbacks, 0);
    for (size_t i = 0; i < before.size(); ++i) QCOMPARE(f.program.palette.table[i].red, before[i].red);
}

void PaletteWindowTest::SliderWithSelectionWritesTheEntry() {
    Fixture f;
    f.Pattern();
    f.program.settings.PaletteType = Setting(PaletteKind::Custom);
    f.ClickEntry(30);  // (30, 225, 90)
    QScrollBar* green = f.Slider("Green");
    // Only the component of the moved slider is written: (30, 225, 90) becomes (30, 100, 90), with
    // one callback for the change.
    green->setSliderPosition(100);  // the thumb dragged there
    QCOMPARE(f.At(30).green, uint8_t(100));
    QCOMPARE(f.At(30).red, uint8_t(30));
    QCOMPARE(f.Edit("Green"), QString("100"));
    QCOMPARE(f.callbacks, 1);
    f.Slider("Blue")->triggerAction(QAbstractSlider::SliderPageStepSub);
    // One page step down from 90 gives 90 - 16 = 74.
    QCOMPARE(f.At(30).blue, uint8_t(74));
    QCOMPARE(f.callbacks, 2);
    // A click on a scroll bar gives it the keyboard (here on its right arrow: one line
    // right), and its keys are events of the same table, in the direction they point.
    f.window->activateWindow();
    // QApplication::focusWidget() returns null unless one of the application's windows is active,
    // so the wait must come before the focus check and the key events.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QTest::mouseClick(green, Qt::LeftButton, {}, QPoint(green->width() - 3, green->height() / 2));
    QCOMPARE(QApplication::focusWidget(), green);
    QCOMPARE(f.At(30).green, uint8_t(101));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(f.At(30).green, uint8_t(102));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    // Page Up moves towards the lower end: 102 - 16 = 86.
    QCOMPARE(f.At(30).green, uint8_t(86));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(f.At(30).green, uint8_t(255));
    QCOMPARE(green->value(), 255);
}

void PaletteWindowTest::ContrastReverseAndInvertButtons() {
    Fixture f;
    f.Pattern();
    const std::vector<PaletteEntry> before = f.program.palette.table;
    // Opening the window set the kind to Custom. Gray is put back so that the checks can tell a
    // button that keeps the kind from one that sets it.
    f.program.settings.PaletteType = Setting(PaletteKind::Gray);
    f.Press("Reverse");  // the editor's own Reverse keeps the kind
    QCOMPARE(f.program.settings.PaletteType, Setting(PaletteKind::Gray));
    for (int i = 0; i < 232; ++i) {
        // Entry i trades places with entry 231 - i, so the first takes the colour of the last.
        QCOMPARE(f.At(i).red, before[size_t(231 - i)].red);
        QCOMPARE(f.At(i).blue, before[size_t(231 - i)].blue);
    }
    f.Press("Reverse");
    f.Press("Invert");
    QCOMPARE(f.At(64).green, uint8_t(255 - before[64].green));
    f.Press("Invert");
    // Two reversals and two inversions cancel out exactly. That makes four callbacks and leaves
    // the pattern ready for the contrast checks.
    for (size_t i = 0; i < before.size(); ++i) QCOMPARE(f.program.palette.table[i].green, before[i].green);
    QCOMPARE(f.callbacks, 4);

    f.Press("Contr. +");
    QCOMPARE(f.program.settings.PaletteType, Setting(PaletteKind::Custom));
    // More contrast moves components away from the middle: 64 drops to 59 and 191 rises to 195.
    QCOMPARE(f.At(64).red, uint8_t(59));
    QCOMPARE(f.At(191).red, uint8_t(195));
    f.Press("Contr. -");
    // The step down starts from the stored 59 and not from the earlier 64, so the expected value
    // is computed from 59.
    QCOMPARE(f.At(64).red, ContrastComponent(59, kContrastDown));
    QCOMPARE(f.callbacks, 6);
}

void PaletteWindowTest::SaveAndLoadThroughTheDialogs() {
    Fixture f;
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/mine.pal").toStdString();
    std::vector<FileQuestion> asked;
    std::optional<std::string> answer;
    // The lambda holds answer by reference, so the test steers the next dialog by assigning to it.
    // An empty answer means that the user cancelled.
    const auto dialog = [&](QWidget* parent, const FileQuestion& q) {
        Q_ASSERT(parent == f.window.get());
        asked.push_back(q);
        return answer;
    };
    f.window->SetFileDialogs(dialog, dialog);
    f.program.PalettePath = "start.pal";
    f.Press("Save Palette");  // cancelled
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0].title, std::string("Save Palette"));
    QCOMPARE(asked[0].filters.front(), std::string("Palette Files"));
    QCOMPARE(asked[0].patterns, (std::vector<std::string>{"*.pal", "*.gpl", "*.hex", "*.ase"}));
    QCOMPARE(asked[0].start, std::string("start.pal"));
    // A cancelled dialog leaves the remembered path alone.
    QCOMPARE(f.program.PalettePath, std::string("start.pal"));

    f.Pattern();
    answer = path;
    f.Press("Save Palette");
    QCOMPARE(f.program.PalettePath, path);
    QFile saved(QString::fromStdString(path));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // 698 bytes are a two-byte count and three bytes for each of the 232 entries: 2 + 232 * 3.
    QCOMPARE(bytes.size(), 698);
    // The count 232 comes first with its low byte leading (E8 00), then entry 0 of the pattern as
    // red 0, green 255, blue 0. The length 5 is given because the literal contains zero bytes,
    // where a plain C string would end.
    QCOMPARE(bytes.left(5), QByteArray("\xE8\x00\x00\xFF\x00", 5));

    // The inversion makes the table differ from the file, so the load has to do real work: green
    // of entry 40 goes from 215 to 40 and must come back as 215.
    f.Press("Invert");
    const int callbacks = f.callbacks;
    f.Press("Load Palette");
    QCOMPARE(asked.back().title, std::string("Load Palette"));
    // The path of the last successful save is what the next dialog starts from.
    QCOMPARE(asked.back().start, path);
    QCOMPARE(f.callbacks, callbacks + 1);
    QCOMPARE(f.At(40).green, uint8_t(215));
    // Saved again, the palette loaded back gives the same bytes.
    answer = path + "2";
    f.Press("Save Palette");
    QFile again(QString::fromStdString(path + "2"));
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), bytes);
    QCOMPARE(f.host.messages, 0);
}

// Each other tool's format, chosen by the name typed, saved by one button and read
// back by the other: every colour as it was, no message.
void PaletteWindowTest::OtherFormatsThroughTheButtons() {
    Fixture f;
    QTemporaryDir dir;
    std::optional<std::string> answer;
    const auto dialog = [&](QWidget*, const FileQuestion&) { return answer; };
    f.window->SetFileDialogs(dialog, dialog);
    for (const char* name : {"mine.gpl", "mine.hex", "mine.ase"}) {
        // The pattern is written anew for each format, so a bad result in one round cannot pass
        // into the next.
        f.Pattern();
        const std::vector<PaletteEntry> saved = f.program.palette.table;
        answer = (dir.path() + "/" + name).toStdString();
        f.Press("Save Palette");
        // Without this change in between, a load that did nothing would pass the comparison. Only
        // the three colour components are compared, not the flags.
        f.Press("Invert");
        f.Press("Load Palette");
        for (size_t i = 0; i < saved.size(); ++i) {
            QCOMPARE(f.program.palette.table[i].red, saved[i].red);
            QCOMPARE(f.program.palette.table[i].green, saved[i].green);
            QCOMPARE(f.program.palette.table[i].blue, saved[i].blue);
        }
    }
    QCOMPARE(f.host.messages, 0);
}

void PaletteWindowTest::CyclingIgnoresInput() {
    Fixture f;
    f.window->SetCyclingActive(true);
    f.ClickEntry(3);
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    // A swatch click, the Esc key and a button are tried in turn. Had they worked, entry 3 would
    // be selected, the window closed and entry 0 turned from 0 to 255.
    QTest::mouseClick(f.Button("Invert"), Qt::LeftButton);
    QCOMPARE(f.window->Editor().SelectedEntry, -1);
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.At(0).red, uint8_t(0));
    f.window->SetCyclingActive(false);
    f.ClickEntry(3);
    QCOMPARE(f.window->Editor().SelectedEntry, 3);
}

void PaletteWindowTest::GrabShowsTheSwatches() {
    Fixture f;
    f.program.settings.ColorCount = 200;
    // Allocation and palette kind both come before BuildPalette, which works on the table as it
    // stands.
    AllocatePaletteTable(f.program);
    f.program.settings.PaletteType = Setting(PaletteKind::Blue);
    BuildPalette(f.program);
    f.ClickEntry(30);
    // CountingHost only counts its notices and does not pass them on, so the test has to tell the
    // window about the new palette itself.
    f.window->PaletteChanged();
    QImage shot = f.window->grab().toImage();
    const QString out = QDir::temp().filePath("pixloom-palette-window.png");
    shot.save(out);
    qInfo("grab saved as %s", qPrintable(out));
    // The alpha byte is masked off so that a pixel compares directly with a plain RRGGBB value.
    // The image is captured by reference, so after shot is replaced the same lambda reads the new
    // grab.
    const auto colour = [&shot](int x, int y) { return shot.pixelColor(x, y).rgb() & 0xFFFFFF; };
    const auto entry = [&f](int i) { return qRgb(f.At(i).red, f.At(i).green, f.At(i).blue) & 0xFFFFFF; };
    // Entry 1: outline from (24, 10) to (37, 23), filled inside.
    QCOMPARE(colour(24, 10), 0x000000u);
    QCOMPARE(colour(37, 23), 0x000000u);
    QCOMPARE(colour(30, 16), entry(1));
    QCOMPARE(colour(38, 16), 0x000000u);  // the next swatch's outline
    // The selected entry 30 (column 1, row 1) is outlined in white.
    QCOMPARE(colour(24, 24), 0xFFFFFFu);
    QCOMPARE(colour(30, 30), entry(30));
    // Entries 200 .. 231 do not exist: the white background shows.
    const SwatchCorner beyond = SwatchPosition(210);
    QCOMPARE(colour(beyond.x, beyond.y), 0xFFFFFFu);
    QCOMPARE(colour(beyond.x + 7, beyond.y + 7), 0xFFFFFFu);
    // A change made elsewhere shows once the editor is told.
    f.At(1) = {255, 0, 0, 1};
    f.window->PaletteChanged();
    shot = f.window->grab().toImage();
    QCOMPARE(colour(30, 16), 0xFF0000u);
    // The armed cursor: our own picture, its hot spot in the middle of the cross hairs.
    f.Press("Swap");
    const QCursor armed = f.window->cursor();
    QCOMPARE(armed.shape(), Qt::BitmapCursor);
    QCOMPARE(armed.hotSpot(), QPoint(15, 15));
    const QImage picture = armed.pixmap().toImage();
    picture.save(QDir::temp().filePath("pixloom-palette-cursor.png"));
    QCOMPARE(picture.pixelColor(15, 15), QColor(Qt::black));
    // The corner of the picture is fully transparent, so only the drawn shape covers the swatches.
    QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
}

}  // namespace pixloom::shell

// Supplies main() with a QApplication, which widgets need. The include after it brings in the moc
// output for the Q_OBJECT class, since that class is declared in a source file and not in a
// header.
QTEST_MAIN(pixloom::shell::PaletteWindowTest)
#include "palette_window_test.moc"
