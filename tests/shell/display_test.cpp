// Generation into the views on the offscreen platform: the display window and its
// pixels (the same as pixloom-batch writes), stopping a generation or a script with Esc
// or Space, closing while one runs, rows shown as they are made, colour cycling.
#include "shell_fixture.h"

#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "program/image_buffers.h"
#include "program/generation.h"
#include "program/program_palette.h"
#include "shell/display_window.h"
#include "shell/function_list_view.h"
#include "shell/my_button.h"

namespace pixloom::shell::test {

class DisplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void GenerateShowsTheImageThroughThePalette();
    void ScriptFromTheWindowWritesWhatBatchWrites();
    void WindowGenerationsEqualBatchOnes();
    void DisplayKeepsItsPlaceTitleAndSize();
    void KeysStopARunningGeneration_data();
    void KeysStopARunningGeneration();
    void StopPendingSeesAKeyWithinALongRow();
    void EscStopsAScript();
    void OneEscEndsALoopOfDiscs();
    void CloseDuringAGenerationStopsItFirst();
    void RowsAppearWhileTheyAreMade();
    void AGenerationRepaintsOnlyThePicture();
    void WithoutRealtimePlotTheOldPictureStays();
    void TabCyclesTheColoursUntilEsc();
};

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    QFile f(QString::fromStdString(path));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

QByteArray ReadFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs pixloom-batch on a script in dir, with a settings folder of its own.
void RunBatch(const QString& dir, const std::string& script) {
    QProcess batch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/batch-config"));
    batch.setProcessEnvironment(env);
    batch.setWorkingDirectory(dir);
    batch.start(QStringLiteral(PIXLOOM_BATCH), {QString::fromStdString(script)});
    QVERIFY(batch.waitForFinished(60000));
    QCOMPARE(batch.exitCode(), 0);
}

// The pixel bytes of an 8-bit BMP whose width is a multiple of 4, bottom row first.
QByteArray BmpPixels(const QByteArray& bmp) {
    if (bmp.size() < 54) return {};
    const auto offset = static_cast<quint32>(static_cast<uchar>(bmp[10])) |
                        static_cast<quint32>(static_cast<uchar>(bmp[11])) << 8;
    return bmp.mid(static_cast<qsizetype>(offset));
}

// True when every pixel of the window shows the palette colour of its buffer byte (the
// picture drawn from the window's top-left corner, clipped by it).
bool ShowsBuffer(DisplayWindow& d, const Program& p) {
    const QImage shot = d.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const PixelBuffer& b = p.images.image;
    for (int y = 0; y < std::min(b.height, shot.height()); ++y)
        for (int x = 0; x < std::min(b.width, shot.width()); ++x) {
            const uint8_t v = b.pixels[static_cast<size_t>((b.height - 1 - y) * b.width + x)];
            const PaletteEntry e = EntryOrBlack(p, v);
            if (shot.pixel(x, y) != qRgb(e.red, e.green, e.blue)) return false;
        }
    return true;
}

void SelectRow(ShellFixture& f, int row) { f.w().List()->setCurrentRow(row); }

void BigImage(ShellFixture& f, int width, int height) {
    f.p().settings.ImageWidth = static_cast<int16_t>(width);
    f.p().settings.ImageHeight = static_cast<int16_t>(height);
    AllocateImage(f.p(), width, height);
}

}  // namespace

void DisplayTest::GenerateShowsTheImageThroughThePalette() {
    ShellFixture f;
    SelectRow(f, 8);     // Clouds
    f.w().Command(306);  // a red ramp: every channel matters
    f.w().Command(1010);
    DisplayWindow* d = f.w().Display();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Pixloom Image: 320x200"));
    QCOMPARE(d->size(), QSize(320, 200));
    QVERIFY(ShowsBuffer(*d, f.p()));

    // pixloom-batch makes the same picture from the same settings.
    const QString dir = f.dir.path();
    WriteFile(f.Path("clouds.pxs"), "/clouds\n!Palette Red\n!Generate\n!Save clouds\n");
    RunBatch(dir, f.Path("clouds.pxs"));
    const QByteArray batch = BmpPixels(ReadFile(f.Path("CLOUDS.BMP")));
    QCOMPARE(batch.size(), qsizetype(320 * 200));
    QVERIFY(std::equal(batch.begin(), batch.end(), f.p().images.image.pixels.begin(),
                       [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));

    // A palette change recolours the open display without a new picture.
    f.w().Command(303);
    QVERIFY(ShowsBuffer(*d, f.p()));
}

void DisplayTest::ScriptFromTheWindowWritesWhatBatchWrites() {
    ShellFixture f;
    const std::string script =
        "/marble\n!Wave_Type Triangle\n!Image 64 48\n!Generate\n!Save window\n/static\n!Generate\n!Save "
        "static\n";
    WriteFile(f.Path("w.pxs"), script);
    QDir::setCurrent(f.dir.path());
    f.files.push_back(f.Path("w.pxs"));
    f.w().Command(666);
    QVERIFY(!f.p().script.ScriptRunning);
    QVERIFY(f.w().Display() != nullptr);
    QVERIFY(ShowsBuffer(*f.w().Display(), f.p()));
    QDir().mkdir(f.dir.path() + QStringLiteral("/b"));
    RunBatch(f.dir.path() + QStringLiteral("/b"), f.Path("w.pxs"));
    for (const char* name : {"WINDOW.BMP", "STATIC.BMP"}) {
        const QByteArray mine = ReadFile(f.Path(name));
        QVERIFY(!mine.isEmpty());
        if (std::string(name) == "STATIC.BMP") continue;  // Static draws from the clock's seed
        QCOMPARE(mine, ReadFile(f.Path(std::string("b/") + name)));
    }
}

// Functions and plot modes chosen in the window, each generated over the one before
// into the open display window, give the pictures pixloom-batch writes for the same
// steps.
void DisplayTest::WindowGenerationsEqualBatchOnes() {
    struct Case {
        const char* name;  // as a script selects it
        int row;
        const char* mode;  // its script name; the menu item is 701 + its place
        int modeCommand;
    };
    const Case cases[] = {
        {"cuts", 17, "Normal", 701},       {"plasma", 21, "XOR", 705},   {"streaks", 23, "Mix50", 703},
        {"waterfall", 24, "Modulus", 706}, {"parkay", 11, "Mix25", 702}, {"bubbles", 15, "Mix75", 704},
        {"meander", 18, "Normal", 701},    {"blur", 26, "XOR", 705},
    };
    ShellFixture f;
    BigImage(f, 96, 64);
    SelectRow(f, 8);  // Clouds underneath
    f.w().Command(1010);
    std::string script = "!Image 96 64\n/clouds\n!Generate\n";
    std::vector<std::vector<uint8_t>> pictures;
    for (const Case& c : cases) {
        SelectRow(f, c.row);
        f.w().Command(c.modeCommand);
        f.w().Command(1010);
        QVERIFY(ShowsBuffer(*f.w().Display(), f.p()));
        pictures.push_back(f.p().images.image.pixels);
        script +=
            std::string("/") + c.name + "\n!Plot_Mode " + c.mode + "\n!Generate\n!Save " + c.name + "\n";
    }
    WriteFile(f.Path("steps.pxs"), script);
    RunBatch(f.dir.path(), f.Path("steps.pxs"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string file = cases[i].name;
        for (char& ch : file) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const QByteArray batch = BmpPixels(ReadFile(f.Path(file + ".BMP")));
        const std::vector<uint8_t> expected(batch.begin(), batch.end());
        QVERIFY2(expected == pictures[i], cases[i].name);
    }
}

void DisplayTest::DisplayKeepsItsPlaceTitleAndSize() {
    ShellFixture f;
    f.w().Command(1010);
    DisplayWindow* d = f.w().Display();
    QVERIFY(d);
    // Owned by the main window, so it stays above it: a dialog-type window transient
    // for it, with a caption, a system menu and a close box, no minimise or maximise box.
    QVERIFY(d->windowHandle() && d->windowHandle()->transientParent() == f.w().windowHandle());
    QCOMPARE(d->windowType(), Qt::Dialog);
    const Qt::WindowFlags flags = d->windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint && flags & Qt::WindowSystemMenuHint &&
            flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(d->pos(), f.w().screen()->availableGeometry().topLeft());
    d->move(100, 80);
    QTest::keyClick(f.w().Canvas(), Qt::Key_Escape);
    QTRY_VERIFY(f.w().Display() == nullptr);
    QTest::keyClick(f.w().Canvas(), Qt::Key_Escape);  // nothing open: nothing happens
    f.w().Command(1010);
    QVERIFY(f.w().Display() != nullptr);
    QCOMPARE(f.w().Display()->pos(), QPoint(100, 80));
    // A new image size while open: title and size stay, the picture is clipped.
    BigImage(f, 400, 300);
    f.w().Command(1010);
    QCOMPARE(f.w().Display()->windowTitle(), QStringLiteral("Pixloom Image: 320x200"));
    QCOMPARE(f.w().Display()->size(), QSize(320, 200));
    // A key in the display window has its usual effect: U undoes.
    const std::vector<uint8_t> before = f.p().images.undo.pixels;
    QTest::keyClick(f.w().Display(), Qt::Key_U);
    QTRY_VERIFY(f.p().images.image.pixels == before);
    // So does an accelerator: Alt+V there makes the preview.
    DisplayWindow* display = f.w().Display();
    display->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(display));
    const auto& preview = f.p().images.preview.pixels;
    QVERIFY(std::all_of(preview.begin(), preview.end(), [](uint8_t v) { return v == 0; }));
    QTest::keyClick(display, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(std::any_of(preview.begin(), preview.end(), [](uint8_t v) { return v != 0; }));
    // A smaller one: the picture in the top-left corner, black around it.
    BigImage(f, 160, 100);
    f.w().Command(1010);
    QVERIFY(ShowsBuffer(*f.w().Display(), f.p()));
    const QImage shot = f.w().Display()->Canvas()->grab().toImage();
    QCOMPARE(shot.size(), QSize(320, 200));
    for (const QPoint at : {QPoint(160, 0), QPoint(319, 199), QPoint(0, 100), QPoint(200, 50)})
        QCOMPARE(QColor(shot.pixel(at)), QColor(Qt::black));
}

void DisplayTest::KeysStopARunningGeneration_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("preview");
    QTest::newRow("Esc, full image") << int(Qt::Key_Escape) << false;
    QTest::newRow("Space, full image") << int(Qt::Key_Space) << false;
    QTest::newRow("Space, preview") << int(Qt::Key_Space) << true;
}

void DisplayTest::KeysStopARunningGeneration() {
    QFETCH(int, key);
    QFETCH(bool, preview);
    ShellFixture f;
    SelectRow(f, 8);
    if (preview) {
        f.p().settings.PreviewWidth = f.p().settings.PreviewHeight = 1500;
        AllocatePreview(f.p(), 1500, 1500);
    } else {
        BigImage(f, 1600, 1600);
    }
    int clicksRefused = 0;
    QTimer::singleShot(0, f.w().Canvas(), [&] {
        QTest::mouseClick(f.w().Button(1001), Qt::LeftButton);  // refused while it runs
        QTest::keyClick(f.w().Canvas(), Qt::Key_A);             // ignored
        clicksRefused = f.p().settings.Generating ? 1 : -1;
        QTest::keyClick(f.w().Canvas(), Qt::Key(key));
    });
    f.w().Command(preview ? 1001 : 1010);
    QCOMPARE(clicksRefused, 1);
    QVERIFY(f.p().settings.AbortRequested);
    const PixelBuffer& b = preview ? f.p().images.preview : f.p().images.image;
    auto row = [&](int r) {
        return std::vector<uint8_t>(b.pixels.begin() + r * b.width, b.pixels.begin() + (r + 1) * b.width);
    };
    QVERIFY(row(0) != std::vector<uint8_t>(static_cast<size_t>(b.width), 0));
    QVERIFY(row(b.height - 1) == std::vector<uint8_t>(static_cast<size_t>(b.width), 0));
    // The window shows the picture as the stop left it: the rows plotted, and the old
    // picture (cleared) where the rows computed ahead were put back.
    if (!preview) QVERIFY(ShowsBuffer(*f.w().Display(), f.p()));
    QTest::qWait(20);  // the refused click posted nothing
    QVERIFY(!f.p().settings.Generating);
}

// The row pool asks while it waits for a wide row: a key still in the queue is seen
// at once, and the abort check that follows takes it.
void DisplayTest::StopPendingSeesAKeyWithinALongRow() {
    struct Case {
        Qt::Key key;
        bool stops;
    };
    for (const Case c : {Case{Qt::Key_Escape, true}, Case{Qt::Key_Space, true}, Case{Qt::Key_A, false}}) {
        ShellFixture f;
        f.p().settings.Generating = true;
        QVERIFY(!f.host.StopPending());
        QCoreApplication::postEvent(f.w().Canvas(), new QKeyEvent(QEvent::KeyPress, c.key, Qt::NoModifier));
        QCOMPARE(f.host.StopPending(), c.stops);
        QCOMPARE(f.host.StopPending(), c.stops);  // asking takes nothing
        QCOMPARE(AbortCheck(f.p()), c.stops);
        QVERIFY(!f.host.StopPending());
        QVERIFY(!AbortCheck(f.p()));
        f.p().settings.Generating = false;
    }
}

void DisplayTest::EscStopsAScript() {
    ShellFixture f;
    QDir::setCurrent(f.dir.path());
    WriteFile(f.Path("long.pxs"),
              "/clouds\n!Image 1600 1600\n!Generate\n!Save first\n!Generate\n!Save second\n");
    f.files.push_back(f.Path("long.pxs"));
    QTimer::singleShot(0, f.w().Canvas(), [&] { QTest::keyClick(f.w().Canvas(), Qt::Key_Escape); });
    f.w().Command(666);
    QVERIFY(!f.p().script.ScriptRunning);
    QVERIFY(!QFile::exists(f.dir.path() + QStringLiteral("/FIRST.BMP")));
    QVERIFY(!QFile::exists(f.dir.path() + QStringLiteral("/SECOND.BMP")));

    // Esc pressed after the script's last stop check is forgotten with the script: the
    // next generation is made whole.
    WriteFile(f.Path("late.pxs"), "/clouds\n!Image 320 200\n!Load missing.bmp\n");
    f.files.push_back(f.Path("late.pxs"));
    f.host.dialogs.showMessage = [&](QWidget*, std::string_view, std::string_view, MessageButtons,
                                     MessageIcon) {
        QTest::keyClick(f.w().Canvas(), Qt::Key_Escape);
        return MessageAnswer::Ok;
    };
    f.w().Command(666);
    f.w().Command(1010);
    const std::vector<uint8_t> first = f.p().images.image.pixels;
    f.w().Command(1010);
    QVERIFY(first == f.p().images.image.pixels);
}

// Placement of so many discs never ends by itself: one Esc ends it, the discs
// are rendered, and the loop and the script end with that frame.
void DisplayTest::OneEscEndsALoopOfDiscs() {
    for (const char* function : {"bubbles", "circles"}) {
        ShellFixture f;
        QDir::setCurrent(f.dir.path());
        WriteFile(f.Path("discs.pxs"), std::string("/") + function +
                                           "\nCount 30000\n!Image 64 40\n!SetAutoSave d\n!SetFrames 3\n"
                                           "!AnimLoop\n!Save after\n");
        f.files.push_back(f.Path("discs.pxs"));
        // Esc once the first frame generates; any later frame gets one too, so that the
        // test ends even where one Esc is not enough.
        int pressed = 0;
        QTimer keys;
        QObject::connect(&keys, &QTimer::timeout, f.w().Canvas(), [&] {
            int frame = 1;
            while (QFile::exists(f.Path("D000" + std::to_string(frame) + ".BMP").c_str())) ++frame;
            if (!f.p().settings.Generating || pressed >= frame) return;
            pressed = frame;
            QTest::keyClick(f.w().Canvas(), Qt::Key_Escape);
        });
        keys.start(1);
        f.w().Command(666);
        QVERIFY(!f.p().script.ScriptRunning);
        QVERIFY2(QFile::exists(f.Path("D0001.BMP").c_str()), function);
        QVERIFY2(!QFile::exists(f.Path("D0002.BMP").c_str()), function);
        QVERIFY2(!QFile::exists(f.Path("AFTER.BMP").c_str()), function);
    }
}

void DisplayTest::CloseDuringAGenerationStopsItFirst() {
    ShellFixture f;
    SelectRow(f, 8);
    BigImage(f, 1600, 1600);
    // The display window closed under a generation: the picture is still made whole.
    bool displayGone = false;
    QTimer::singleShot(0, f.w().Canvas(), [&] {
        f.w().Display()->close();
        displayGone = f.w().Display() == nullptr;
    });
    f.w().Command(1010);
    QVERIFY(displayGone);
    QVERIFY(!f.p().settings.AbortRequested);
    const PixelBuffer& b = f.p().images.image;
    QVERIFY(std::any_of(b.pixels.end() - b.width, b.pixels.end(), [](uint8_t v) { return v != 0; }));

    // The main window closed under one: it stops first, then closes. A small picture,
    // made within a pump's gap of the last generation: its first row takes the events.
    BigImage(f, 64, 64);
    bool refused = false;
    QTimer::singleShot(0, f.w().Canvas(), [&] { refused = !f.w().close(); });
    f.w().Command(1010);
    QVERIFY(refused);
    QVERIFY(f.p().settings.AbortRequested);
    QTRY_VERIFY(!f.w().isVisible());
    QVERIFY(f.w().Display() == nullptr);
    QVERIFY(ReadFile(f.p().settingsPath).contains("Last=9"));
}

namespace {

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

void DisplayTest::RowsAppearWhileTheyAreMade() {
    ShellFixture f;
    SelectRow(f, 8);
    f.w().Command(1011);  // open the display first
    BigImage(f, 320, 1200);
    PaintCounter counter;
    f.w().Display()->Canvas()->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    f.w().Command(1010);
    const qint64 ms = clock.elapsed();
    // Repaints while it ran, but never more than one every 16 ms.
    QVERIFY2(counter.paints >= 1, qPrintable(QString::number(ms)));
    QVERIFY(counter.paints <= ms / 16 + 2);
    QTRY_VERIFY(ShowsBuffer(*f.w().Display(), f.p()));
}

// The display window takes the focus and gives it back to the main window at each
// generation: neither the main window's client area nor the function list is repainted
// for it, only the picture.
void DisplayTest::AGenerationRepaintsOnlyThePicture() {
    ShellFixture f;
    SelectRow(f, 8);
    f.w().Command(1010);
    QTest::qWait(20);
    PaintCounter client, list, picture;
    f.w().Canvas()->installEventFilter(&client);
    f.w().List()->viewport()->installEventFilter(&list);
    f.w().Display()->Canvas()->installEventFilter(&picture);
    for (int i = 0; i < 3; ++i) {
        f.w().Command(1010);
        QTest::qWait(20);
    }
    QVERIFY(picture.paints >= 1);
    QCOMPARE(client.paints, 0);
    QCOMPARE(list.paints, 0);
}

void DisplayTest::WithoutRealtimePlotTheOldPictureStays() {
    ShellFixture f;
    SelectRow(f, 8);
    f.w().Command(1010);
    QVERIFY(ShowsBuffer(*f.w().Display(), f.p()));
    const QImage before = f.w().Display()->grab().toImage();
    f.w().Command(950);  // Realtime Plot off
    QVERIFY(!f.w().Action(950)->isChecked());
    f.p().panel.SetText(1, "99");  // another Noise Seed
    f.w().Command(1010);
    QCOMPARE(f.w().Display()->grab().toImage(), before);  // until it is drawn again
    QVERIFY(!ShowsBuffer(*f.w().Display(), f.p()));
    f.w().Command(1011);
    QVERIFY(ShowsBuffer(*f.w().Display(), f.p()));
    // A preview is always drawn at its end.
    f.w().Command(1001);
    const QImage shot = f.w().Canvas()->grab().toImage();
    const QRect r = f.w().PreviewRect();
    const PixelBuffer& b = f.p().images.preview;
    const PaletteEntry e = EntryOrBlack(f.p(), b.pixels[static_cast<size_t>((b.height - 1) * b.width)]);
    QCOMPARE(QColor(shot.pixel(r.topLeft())), QColor(e.red, e.green, e.blue));
}

void DisplayTest::TabCyclesTheColoursUntilEsc() {
    ShellFixture f;
    f.w().Command(1010);
    const std::vector<PaletteEntry> before = f.p().palette.table;
    QTest::mouseMove(f.w().Canvas(), QPoint(40, 300));  // 40 delay units between frames
    QCOMPARE(f.p().palette.PointerX, 40);
    const int16_t seed = f.p().settings.PaletteSeed;
    bool ranMeanwhile = false;
    QTimer::singleShot(60, f.w().Canvas(), [&] {
        ranMeanwhile = f.p().palette.CyclingActive;
        QTest::mouseClick(f.w().Button(1004), Qt::LeftButton);  // refused while cycling runs
        QTest::keyClick(f.w().Canvas(), Qt::Key_Escape);
    });
    QTest::keyClick(f.w().Canvas(), Qt::Key_Tab);  // returns at once: a timer makes the frames
    QVERIFY(f.p().palette.CyclingActive);
    QTRY_VERIFY(!f.p().palette.CyclingActive);
    QVERIFY(ranMeanwhile);
    QTest::qWait(10);
    QCOMPARE(f.p().settings.PaletteSeed, seed);
    QCOMPARE(f.p().settings.PaletteType, 10);
    QVERIFY(f.w().Action(311)->isChecked());
    QVERIFY(!f.w().Action(301)->isChecked());
    // The colours moved toward index 0 by the frames shown, and the views show them.
    const std::vector<PaletteEntry>& after = f.p().palette.table;
    const int n = static_cast<int>(after.size());
    auto shiftedBy = [&](int s) {
        for (int i = 0; i + s < n; ++i) {
            const PaletteEntry &a = after[static_cast<size_t>(i)], &b = before[static_cast<size_t>(i + s)];
            if (a.red != b.red || a.green != b.green || a.blue != b.blue) return false;
        }
        return true;
    };
    int shift = 1;
    while (shift < n - 20 && !shiftedBy(shift)) ++shift;
    QVERIFY(shift < n - 20);
    QVERIFY(ShowsBuffer(*f.w().Display(), f.p()));
    // The display stayed open: Esc ended cycling, nothing else.
    QVERIFY(f.w().Display() != nullptr);
    // The wait per frame: the screen's frame time, and half a millisecond per unit.
    f.p().palette.CyclingDelay = 0;
    const int fastest = f.w().CyclePeriodMs();
    QVERIFY(fastest >= 1 && fastest <= 50);
    f.p().palette.CyclingDelay = 640;
    QCOMPARE(f.w().CyclePeriodMs() - fastest, 320);
}

}  // namespace pixloom::shell::test

QTEST_MAIN(pixloom::shell::test::DisplayTest)
#include "display_test.moc"
