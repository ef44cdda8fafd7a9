// Realtime Plot on a view: at every repaint during a generation the view shows exactly
// what was plotted so far over the picture it showed before, and at the end the buffer.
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

// Hands out the view and calls probe at every abort check, as the window's heartbeat
// repaints there; remembers the rows reported plotted.
class ProbeHost final : public HeadlessHost {
public:
    IndexedView* view = nullptr;
    std::function<void()> probe;
    std::vector<bool> reported = std::vector<bool>(kHeight, false);
    Surface* OpenDisplay() override { return view; }
    InputEvent TakeInput(AbortMode) override {
        if (probe) probe();
        return {};
    }
    void RowsPlotted(int first, int last, int) override {
        for (int r = std::max(first, 0); r <= std::min(last, kHeight - 1); ++r)
            reported[static_cast<size_t>(r)] = true;
    }
};

// The screen after a repaint of what the view reports changed, as its window does.
const QImage& Repainted(IndexedView& view, QImage& screen) {
    if (screen.isNull()) {
        screen = QImage(kWidth, kHeight, QImage::Format_RGB32);
        screen.fill(Qt::white);
    }
    const QRect changed = view.TakeDirty();
    QPainter painter(&screen);
    painter.setClipRect(changed);
    view.Paint(painter, changed);
    return screen;
}

}  // namespace

void RealtimePlotTest::RepaintsShowWhatWasPlotted_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<bool>("outline");  // an outline on the old picture: pixels come one call each
    QTest::newRow("Plasma") << int(kPlasma) << false;
    QTest::newRow("Plasma over an outline") << int(kPlasma) << true;
    QTest::newRow("Clouds, by rows") << int(kClouds) << false;
}

void RealtimePlotTest::RepaintsShowWhatWasPlotted() {
    QFETCH(int, function);
    QFETCH(bool, outline);
    QTemporaryDir dir;
    ProbeHost host;
    Program p(host);
    p.settingsPath = (dir.path() + QStringLiteral("/pixloom.ini")).toStdString();
    InstallModules(p);
    StartUp(p, 7);
    p.settings.ImageWidth = kWidth;
    p.settings.ImageHeight = kHeight;
    QVERIFY(AllocateImage(p, kWidth, kHeight));
    SwitchFunction(p, function);
    p.settings.RealtimePlot = true;

    // The old picture: no pixel 0, which Plasma's cleared buffer holds where it has not
    // plotted yet.
    PixelBuffer& image = p.images.image;
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c)
            image.pixels[static_cast<size_t>(r * kWidth + c)] = uint8_t(1 + (r + 3 * c) % 200);
    const std::vector<uint8_t> old(image.pixels.begin(), image.pixels.end());
    const QVector<QRgb> colours = PaletteColours(p);
    auto colour = [&](uint8_t v) { return v < colours.size() ? colours[v] : qRgb(0, 0, 0); };
    IndexedView view;
    view.SetColours(colours);
    view.Place(QPoint(0, 0), QSize(kWidth, kHeight));
    view.DrawBuffer(image);
    if (outline) view.SetPixelRgb(5, 5, 255, 0, 0);
    QImage screen;
    Repainted(view, screen);
    host.view = &view;

    // The pixel each buffer cell should show: its new value once plotted, else the old.
    auto plotted = [&](int r, int c) -> bool {
        const uint8_t v = image.pixels[static_cast<size_t>(r * kWidth + c)];
        if (function != kPlasma) return host.reported[static_cast<size_t>(r)];
        const bool corner = (r == 0 || r == kHeight - 1) && (c == 0 || c == kWidth - 1);
        return v != 0 || corner;  // its corners may be plotted with 0
    };
    int probes = 0, midway = 0;
    QString failure;  // the first wrong pixel
    host.probe = [&] {
        ++probes;
        if (!failure.isEmpty()) return;
        const QImage& shot = Repainted(view, screen);
        int shownNew = 0, shownOld = 0;
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c) {
                const size_t i = static_cast<size_t>(r * kWidth + c);
                const bool isNew = plotted(r, c);
                QRgb want = colour(isNew ? image.pixels[i] : old[i]);
                if (outline && !isNew && r == kHeight - 1 - 5 && c == 5) want = qRgb(255, 0, 0);
                const QRgb got = shot.pixel(c, kHeight - 1 - r);
                if (got != want && failure.isEmpty())
                    failure = QStringLiteral("probe %1: pixel %2,%3 shows %4, not %5")
                                  .arg(probes)
                                  .arg(c)
                                  .arg(kHeight - 1 - r)
                                  .arg(got, 0, 16)
                                  .arg(want, 0, 16);
                (isNew ? shownNew : shownOld)++;
            }
        if (shownNew > 0 && shownOld > 0) ++midway;
    };
    GenerateRequest(p);
    host.probe = nullptr;
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(midway >= 3, qPrintable(QString::number(midway)));
    // At the end the screen is the buffer.
    const QImage& shot = Repainted(view, screen);
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c)
            QCOMPARE(shot.pixel(c, kHeight - 1 - r),
                     colour(image.pixels[static_cast<size_t>(r * kWidth + c)]));
}

QTEST_MAIN(RealtimePlotTest)
#include "realtime_plot_test.moc"
