// Realtime Plot on a view: at every repaint during a generation the view shows exactly
// what one call per pixel would have shown by then on one core, over the picture it
// showed before (whatever shortcuts the view and the generator take: stores into its
// plane, a watched buffer, whole rows, strips written on several cores ahead of the
// rows shown), and at the end the buffer, which is the picture made unwatched.
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "engine/function_list.h"
#include "program/generation.h"
#include "engine/headless_host.h"
#include "program/program.h"
#include "program/image_buffers.h"
#include "engine/worker_pool.h"
#include "generators/registry.h"
#include "shell/indexed_view.h"

using namespace pixloom;
using namespace pixloom::shell;

class RealtimePlotTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void RepaintsShowWhatWasPlotted_data();
    void RepaintsShowWhatWasPlotted();
    void WatchesTakenOnThePool();
};

namespace {

// The image's size: the case's own (big enough for the pictures made in strips on
// several cores to be), 64 x 48 unless it says otherwise.
int screenWidth = 64, screenHeight = 48;
using Screen = std::vector<QRgb>;  // screenWidth x screenHeight colours, top row first

// The screen as calls alone make it: every pixel from its own SetPixelIndex.
class CallScreen final : public Surface {
public:
    Screen pixels = Screen(screenWidth * screenHeight);
    QVector<QRgb> colours;
    void SetPixelIndex(int x, int y, uint8_t index) override {
        if (Inside(x, y)) pixels[static_cast<size_t>(y * screenWidth + x)] = Colour(colours, index);
    }
    void SetPixelRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) override {
        if (Inside(x, y)) pixels[static_cast<size_t>(y * screenWidth + x)] = qRgb(r, g, b);
    }
    void FillRect(int left, int top, int right, int bottom, uint8_t index) override {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) SetPixelIndex(x, y, index);
    }
    static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < screenWidth && y < screenHeight; }
    static QRgb Colour(const QVector<QRgb>& colours, uint8_t v) {
        return v < colours.size() ? colours[v] : qRgb(0, 0, 0);
    }
};

// Hands out its surface and calls probe at every abort check, where the window's
// heartbeat repaints.
class ProbeHost final : public HeadlessHost {
public:
    Surface* surface = nullptr;
    std::function<void()> probe;
    Surface* OpenDisplay() override { return surface; }
    InputEvent TakeInput(AbortMode) override {
        if (probe) probe();
        return {};
    }
};

// A program at start-up with a screenWidth x screenHeight image of the old picture (no pixel 0,
// which Plasma's cleared buffer holds where it has not plotted yet).
struct Setup {
    Setup(int function, int plotMode, const QString& mode) : p(host) {
        p.settingsPath = (dir.path() + QStringLiteral("/pixloom.ini")).toStdString();
        InstallModules(p);
        StartUp(p, 7);
        p.settings.ImageWidth = static_cast<int16_t>(screenWidth);
        p.settings.ImageHeight = static_cast<int16_t>(screenHeight);
        AllocateImage(p, screenWidth, screenHeight);
        SwitchFunction(p, function);
        if (!mode.isEmpty()) p.Current()->SetByKey(p, "Mode", mode.toStdString());
        p.settings.RealtimePlot = true;
        p.settings.PlotMode = static_cast<int16_t>(plotMode);
        for (int r = 0; r < screenHeight; ++r)
            for (int c = 0; c < screenWidth; ++c)
                p.images.image.pixels[static_cast<size_t>(r * screenWidth + c)] =
                    uint8_t(1 + (r + 3 * c) % 200);
    }
    QTemporaryDir dir;
    ProbeHost host;
    Program p;
};

// The screen after a repaint of what the view reports changed, as its window does.
Screen Repainted(IndexedView& view, QImage& screen) {
    const QRect changed = view.TakeDirty();
    {
        QPainter painter(&screen);
        painter.setClipRect(changed);
        view.Paint(painter, changed);
    }
    Screen s(screenWidth * screenHeight);
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            s[static_cast<size_t>(y * screenWidth + x)] = screen.pixel(x, y);
    return s;
}

QString FirstDifference(const Screen& got, const Screen& want) {
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return QStringLiteral("pixel %1,%2 shows %3, not %4")
                .arg(i % screenWidth)
                .arg(i / screenWidth)
                .arg(got[i], 0, 16)
                .arg(want[i], 0, 16);
    return {};
}

// A buffer (row 0 at the bottom) as the screen shows it through the colours.
Screen ScreenOf(const uint8_t* pixels, const QVector<QRgb>& colours) {
    Screen s(static_cast<size_t>(screenWidth * screenHeight));
    for (int r = 0; r < screenHeight; ++r)
        for (int c = 0; c < screenWidth; ++c)
            s[static_cast<size_t>((screenHeight - 1 - r) * screenWidth + c)] =
                CallScreen::Colour(colours, pixels[static_cast<size_t>(r * screenWidth + c)]);
    return s;
}

}  // namespace

void RealtimePlotTest::RepaintsShowWhatWasPlotted_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("plotMode");
    QTest::addColumn<bool>("outline");  // one on the old picture: single pixels then come as calls
    QTest::addColumn<QString>("mode");  // the function's Mode, when not its own
    QTest::addColumn<QSize>("size");
    // Made line by line: the lines plotted at the first abort check (0: not so made),
    // and whether the lines are columns (from the left) rather than rows (from the
    // bottom). At each check after that, one line more.
    QTest::addColumn<int>("firstLines");
    QTest::addColumn<bool>("byColumns");
    const QSize small(64, 48);
    QTest::newRow("Plasma") << int(kPlasma) << 0 << false << QString() << small << 0 << false;
    QTest::newRow("Plasma, Mix 25% (plots 0s)")
        << int(kPlasma) << 1 << false << QString() << small << 0 << false;
    QTest::newRow("Plasma over an outline") << int(kPlasma) << 0 << true << QString() << small << 0 << false;
    QTest::newRow("Meander, pixel by pixel")
        << int(kMeander) << 0 << false << QString() << small << 0 << false;
    QTest::newRow("Clouds, by rows") << int(kClouds) << 0 << false << QString() << small << 0 << false;
    QTest::newRow("Clouds over an outline") << int(kClouds) << 0 << true << QString() << small << 0 << false;
    QTest::newRow("Bubbles, rows over its outlines")
        << int(kBubbles) << 0 << false << QString() << small << 0 << false;
    QTest::newRow("Scramble, by rows") << int(kScramble) << 0 << false << QString() << small << 0 << false;
    QTest::newRow("Blur, rows but their edge columns")
        << int(kBlur) << 0 << false << QString() << small << 0 << false;
    // Made in strips on four threads, which write the image ahead of the lines shown.
    const QSize strips(256, 160);
    QTest::newRow("Static, in strips") << int(kStatic) << 0 << false << QString() << strips << 1 << false;
    QTest::newRow("Streaks, Diagonal 1, Mix 25%")
        << int(kStreaks) << 1 << false << QStringLiteral("Diagonal_1") << strips << 1 << false;
    QTest::newRow("Streaks, Horizontal (by columns)")
        << int(kStreaks) << 0 << false << QStringLiteral("Horizontal") << strips << 1 << true;
    QTest::newRow("Parkay, block by block")
        << int(kParkay) << 0 << false << QString() << strips << 0 << false;
    QTest::newRow("Waterfall, in strips (no check after row 0)")
        << int(kWaterfall) << 0 << false << QString() << strips << 2 << false;
}

void RealtimePlotTest::RepaintsShowWhatWasPlotted() {
    QFETCH(int, function);
    QFETCH(int, plotMode);
    QFETCH(bool, outline);
    QFETCH(QString, mode);
    QFETCH(QSize, size);
    QFETCH(int, firstLines);
    QFETCH(bool, byColumns);
    screenWidth = size.width();
    screenHeight = size.height();
    // The big cases: the reference on one core, the view's run on four.
    const bool big = size != QSize(64, 48);
    struct Default {
        ~Default() { SetParallelThreads(0); }
    } restore;
    SetParallelThreads(big ? 1 : 0);

    // What calls alone show at each abort check.
    std::vector<Screen> expected;
    Screen before;
    {
        Setup s(function, plotMode, mode);
        CallScreen calls;
        calls.colours = PaletteColours(s.p);
        for (int r = 0; r < screenHeight; ++r)
            for (int c = 0; c < screenWidth; ++c)
                calls.SetPixelIndex(c, screenHeight - 1 - r,
                                    s.p.images.image.pixels[static_cast<size_t>(r * screenWidth + c)]);
        if (outline) calls.SetPixelRgb(5, 5, 255, 0, 0);
        before = calls.pixels;
        s.host.surface = &calls;
        s.host.probe = [&] { expected.push_back(calls.pixels); };
        GenerateRequest(s.p);
        expected.push_back(calls.pixels);
    }
    // Made line by line, one core shows at each check the lines plotted so far, whole,
    // over the picture before.
    for (size_t i = 0; firstLines > 0 && i + 1 < expected.size(); ++i) {
        const int plotted = firstLines + static_cast<int>(i);
        Screen want = before;
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x)
                if ((byColumns ? x : screenHeight - 1 - y) < plotted)
                    want[static_cast<size_t>(y * screenWidth + x)] =
                        expected.back()[static_cast<size_t>(y * screenWidth + x)];
        const QString d = FirstDifference(expected[i], want);
        QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("one core, abort check %1: ").arg(i) + d));
    }
    if (firstLines > 0)
        QCOMPARE(expected.size(), size_t((byColumns ? screenWidth : screenHeight) - firstLines + 2));

    SetParallelThreads(big ? 4 : 0);
    Setup s(function, plotMode, mode);
    IndexedView view;
    const QVector<QRgb> colours = PaletteColours(s.p);
    view.SetColours(colours);
    view.Place(QPoint(0, 0), QSize(screenWidth, screenHeight));
    view.DrawBuffer(s.p.images.image);
    if (outline) view.SetPixelRgb(5, 5, 255, 0, 0);
    QImage screen(screenWidth, screenHeight, QImage::Format_RGB32);
    screen.fill(Qt::white);
    Repainted(view, screen);
    s.host.surface = &view;
    size_t probes = 0;
    QString failure;  // the first wrong pixel
    s.host.probe = [&] {
        const Screen shown = Repainted(view, screen);
        if (failure.isEmpty() && probes < expected.size()) {
            const QString d = FirstDifference(shown, expected[probes]);
            if (!d.isEmpty()) failure = QStringLiteral("abort check %1: ").arg(probes) + d;
        }
        ++probes;
    };
    GenerateRequest(s.p);
    s.host.probe = nullptr;
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(probes + 1, expected.size());
    QVERIFY(expected.size() > 10);

    // The picture is the one a generation that shows nothing makes.
    {
        Setup quiet(function, plotMode, mode);
        NullSurface nothing;
        quiet.host.surface = &nothing;
        GenerateRequest(quiet.p);
        QVERIFY(quiet.p.images.image.pixels == s.p.images.image.pixels);
    }

    // At the end the screen is the buffer.
    const Screen shown = Repainted(view, screen);
    QCOMPARE(FirstDifference(shown, expected.back()), QString());
    QCOMPARE(FirstDifference(shown, ScreenOf(s.p.images.image.pixels.data(), colours)), QString());
}

// A picture big enough for the rows to be taken on several threads. Watching rows, only
// the named parts of rows show, at the repaint after they were named, a row named twice
// shows both parts, and an outline goes where a row covers it; watching changes, every
// byte changed shows.
void RealtimePlotTest::WatchesTakenOnThePool() {
    screenWidth = 1024;
    screenHeight = 320;
    ProbeHost host;
    Program p(host);
    QVector<QRgb> colours;
    for (int i = 0; i < 256; ++i) colours.push_back(qRgb(i, 255 - i, (i * 7) & 255));
    IndexedView view;
    view.UsePool(&p.pool);
    view.SetColours(colours);
    view.Place(QPoint(0, 0), QSize(screenWidth, screenHeight));
    PixelBuffer old;
    old.width = screenWidth;
    old.height = screenHeight;
    old.present = true;
    old.pixels.assign(static_cast<size_t>(screenWidth * screenHeight), 3);
    view.DrawBuffer(old);
    // Outlines: one under a row that will be named, one where nothing will be.
    view.SetPixelRgb(7, screenHeight - 1 - 5, 255, 0, 0);
    view.SetPixelRgb(600, 0, 0, 0, 255);
    QImage screen(screenWidth, screenHeight, QImage::Format_RGB32);
    Repainted(view, screen);

    std::vector<uint8_t> buffer(static_cast<size_t>(screenWidth * screenHeight));
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    QVERIFY(view.Watch(Surface::WatchKind::Rows, buffer.data(), 0, 0, screenWidth, screenHeight));
    auto want = [&](auto shown) {
        Screen w(static_cast<size_t>(screenWidth * screenHeight));
        for (int r = 0; r < screenHeight; ++r)
            for (int c = 0; c < screenWidth; ++c)
                w[static_cast<size_t>((screenHeight - 1 - r) * screenWidth + c)] =
                    colours[shown(r, c) ? buffer[static_cast<size_t>(r * screenWidth + c)] : 3];
        w[600] = qRgb(0, 0, 255);
        return w;
    };
    for (int r = 0; r < 300; ++r) view.ShowRow(r, 0, screenWidth);
    view.ShowRow(310, 10, 20);
    view.ShowRow(310, 500, 501);
    auto named = [](int r, int c) { return r < 300 || (r == 310 && ((c >= 10 && c < 20) || c == 500)); };
    QCOMPARE(FirstDifference(Repainted(view, screen), want(named)), QString());
    // A part named just before the watch ends shows; once taken, the buffer is not
    // looked at again.
    view.ShowRow(319, 0, 1);
    view.Unwatch();
    const Screen taken = want([&](int r, int c) { return named(r, c) || (r == 319 && c == 0); });
    for (uint8_t& b : buffer) b ^= 1;
    QCOMPARE(FirstDifference(Repainted(view, screen), taken), QString());
    QVERIFY(view.HasOverlay());
    view.FillRect(600, 0, 601, 1, 3);  // the last outline pixel goes
    QVERIFY(!view.HasOverlay());

    // Watched for its changes: a buffer as the view shows it, then changed here and there
    // (in runs across eight-byte words, and single bytes at the rows' ends).
    Screen cleared = taken;
    cleared[600] = colours[3];
    std::vector<uint8_t> same(buffer.size());
    for (int r = 0; r < screenHeight; ++r)
        for (int c = 0; c < screenWidth; ++c)
            same[static_cast<size_t>(r * screenWidth + c)] = static_cast<uint8_t>(
                qRed(cleared[static_cast<size_t>((screenHeight - 1 - r) * screenWidth + c)]));
    QVERIFY(view.Watch(Surface::WatchKind::Changes, same.data(), 0, 0, screenWidth, screenHeight));
    for (int r = 0; r < screenHeight; r += 7) {
        for (int c = 5 + r % 13; c < 5 + r % 13 + 11; ++c)
            same[static_cast<size_t>(r * screenWidth + c)] += 9;
        same[static_cast<size_t>(r * screenWidth + screenWidth - 1)] += 1;
    }
    view.Unwatch();
    QCOMPARE(FirstDifference(Repainted(view, screen), ScreenOf(same.data(), colours)), QString());

    // An outline dropped with a new picture does not come back with the next one.
    view.SetPixelRgb(30, 40, 255, 0, 0);
    view.DrawBuffer(old);
    view.SetPixelRgb(31, 40, 0, 255, 0);
    const Screen again = Repainted(view, screen);
    QCOMPARE(again[static_cast<size_t>(40 * screenWidth + 30)], colours[3]);
    QCOMPARE(again[static_cast<size_t>(40 * screenWidth + 31)], qRgb(0, 255, 0));
    // Of two outline pixels on a row, the one covered goes; the other stays until it is
    // covered too.
    view.SetPixelRgb(50, 40, 255, 0, 0);
    view.FillRect(31, 40, 32, 41, 3);
    const Screen partly = Repainted(view, screen);
    QCOMPARE(partly[static_cast<size_t>(40 * screenWidth + 31)], colours[3]);
    QCOMPARE(partly[static_cast<size_t>(40 * screenWidth + 50)], qRgb(255, 0, 0));
    QVERIFY(view.HasOverlay());
    view.FillRect(0, 40, screenWidth, 41, 3);
    QVERIFY(!view.HasOverlay());
    screenWidth = 64;
    screenHeight = 48;
}

QTEST_MAIN(RealtimePlotTest)
#include "realtime_plot_test.moc"
