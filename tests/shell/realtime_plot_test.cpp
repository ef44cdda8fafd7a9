// Realtime Plot on a view: at every repaint during a generation the view shows exactly
// what one call per pixel would have shown by then, over the picture it showed before
// (whatever shortcuts the view and the generator take: stores into its plane, a watched
// buffer, whole rows), and at the end the buffer, which is the picture made unwatched.
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "engine/function_list.h"
#include "engine/generation.h"
#include "engine/headless_host.h"
#include "engine/program.h"
#include "generators/registry.h"
#include "shell/indexed_view.h"

using namespace pixloom;
using namespace pixloom::shell;

class RealtimePlotTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void RepaintsShowWhatWasPlotted_data();
    void RepaintsShowWhatWasPlotted();
};

namespace {

constexpr int kWidth = 64, kHeight = 48;
using Screen = std::vector<QRgb>;  // kWidth x kHeight colours, top row first

// The screen as calls alone make it: every pixel from its own SetPixelIndex.
class CallScreen final : public Surface {
public:
    Screen pixels = Screen(kWidth * kHeight);
    QVector<QRgb> colours;
    void SetPixelIndex(int x, int y, uint8_t index) override {
        if (Inside(x, y)) pixels[static_cast<size_t>(y * kWidth + x)] = Colour(colours, index);
    }
    void SetPixelRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) override {
        if (Inside(x, y)) pixels[static_cast<size_t>(y * kWidth + x)] = qRgb(r, g, b);
    }
    void FillRect(int left, int top, int right, int bottom, uint8_t index) override {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) SetPixelIndex(x, y, index);
    }
    static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }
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

// A program at start-up with a kWidth x kHeight image of the old picture (no pixel 0,
// which Plasma's cleared buffer holds where it has not plotted yet).
struct Setup {
    Setup(int function, int plotMode) : p(host) {
        p.settingsPath = (dir.path() + QStringLiteral("/pixloom.ini")).toStdString();
        InstallModules(p);
        StartUp(p, 7);
        p.settings.ImageWidth = kWidth;
        p.settings.ImageHeight = kHeight;
        AllocateImage(p, kWidth, kHeight);
        SwitchFunction(p, function);
        p.settings.RealtimePlot = true;
        p.settings.PlotMode = static_cast<int16_t>(plotMode);
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c)
                p.images.image.pixels[static_cast<size_t>(r * kWidth + c)] = uint8_t(1 + (r + 3 * c) % 200);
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
    Screen s(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) s[static_cast<size_t>(y * kWidth + x)] = screen.pixel(x, y);
    return s;
}

QString FirstDifference(const Screen& got, const Screen& want) {
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return QStringLiteral("pixel %1,%2 shows %3, not %4")
                .arg(i % kWidth)
                .arg(i / kWidth)
                .arg(got[i], 0, 16)
                .arg(want[i], 0, 16);
    return {};
}

}  // namespace

void RealtimePlotTest::RepaintsShowWhatWasPlotted_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("plotMode");
    QTest::addColumn<bool>("outline");  // one on the old picture: the view takes every pixel as a call
    QTest::newRow("Plasma") << int(kPlasma) << 0 << false;
    QTest::newRow("Plasma, Mix 25% (plots 0s)") << int(kPlasma) << 1 << false;
    QTest::newRow("Plasma over an outline") << int(kPlasma) << 0 << true;
    QTest::newRow("Meander, pixel by pixel") << int(kMeander) << 0 << false;
    QTest::newRow("Clouds, by rows") << int(kClouds) << 0 << false;
    QTest::newRow("Scramble, by rows") << int(kScramble) << 0 << false;
}

void RealtimePlotTest::RepaintsShowWhatWasPlotted() {
    QFETCH(int, function);
    QFETCH(int, plotMode);
    QFETCH(bool, outline);

    // What calls alone show at each abort check.
    std::vector<Screen> expected;
    {
        Setup s(function, plotMode);
        CallScreen calls;
        calls.colours = PaletteColours(s.p);
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c)
                calls.SetPixelIndex(c, kHeight - 1 - r,
                                    s.p.images.image.pixels[static_cast<size_t>(r * kWidth + c)]);
        if (outline) calls.SetPixelRgb(5, 5, 255, 0, 0);
        s.host.surface = &calls;
        s.host.probe = [&] { expected.push_back(calls.pixels); };
        GenerateRequest(s.p);
        expected.push_back(calls.pixels);
    }

    Setup s(function, plotMode);
    IndexedView view;
    const QVector<QRgb> colours = PaletteColours(s.p);
    view.SetColours(colours);
    view.Place(QPoint(0, 0), QSize(kWidth, kHeight));
    view.DrawBuffer(s.p.images.image);
    if (outline) view.SetPixelRgb(5, 5, 255, 0, 0);
    QImage screen(kWidth, kHeight, QImage::Format_RGB32);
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
        Setup quiet(function, plotMode);
        NullSurface nothing;
        quiet.host.surface = &nothing;
        GenerateRequest(quiet.p);
        QVERIFY(quiet.p.images.image.pixels == s.p.images.image.pixels);
    }

    // At the end the screen is the buffer.
    const Screen shown = Repainted(view, screen);
    QCOMPARE(FirstDifference(shown, expected.back()), QString());
    Screen buffer(kWidth * kHeight);
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c)
            buffer[static_cast<size_t>((kHeight - 1 - r) * kWidth + c)] =
                CallScreen::Colour(colours, s.p.images.image.pixels[static_cast<size_t>(r * kWidth + c)]);
    QCOMPARE(FirstDifference(shown, buffer), QString());
}

QTEST_MAIN(RealtimePlotTest)
#include "realtime_plot_test.moc"
