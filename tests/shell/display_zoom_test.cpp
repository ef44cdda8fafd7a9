// Zoom in the display window, on the offscreen platform: each pixel shown as a block of
// its colour, the title saying the factor, the keys and the wheel that choose it, and
// the picture, the buffer and the keys the engine sees left in the picture's own terms.
#include "shell_fixture.h"

#include <QScrollArea>
#include <QWheelEvent>

#include "program/program_palette.h"
#include "shell/display_window.h"
#include "shell/function_list_view.h"

namespace pixloom::shell::test {

class DisplayZoomTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void EachPixelIsABlockAtEveryZoom();
    void KeysAndWheelChooseTheZoom();
    void RowsDrawnWhileZoomedReachTheirBlocks();
};

namespace {

// True when the canvas shows every pixel of the buffer as a zoom x zoom block of its
// palette colour.
bool ShowsBlocks(DisplayWindow& d, const Program& p, int zoom) {
    const QImage shot = d.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const PixelBuffer& b = p.images.image;
    if (shot.size() != QSize(b.width, b.height) * zoom) return false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const uint8_t v = b.pixels[static_cast<size_t>((b.height - 1 - y / zoom) * b.width + x / zoom)];
            const PaletteEntry e = EntryOrBlack(p, v);
            if (shot.pixel(x, y) != qRgb(e.red, e.green, e.blue)) return false;
        }
    return true;
}

DisplayWindow& Generated(ShellFixture& f) {
    f.w().List()->setCurrentRow(8);  // Clouds
    f.w().Command(306);              // a red ramp
    f.w().Command(1010);
    return *f.w().Display();
}

}  // namespace

void DisplayZoomTest::EachPixelIsABlockAtEveryZoom() {
    ShellFixture f;
    DisplayWindow& d = Generated(f);
    const std::vector<uint8_t> pixels = f.p().images.image.pixels;
    for (int zoom : {2, 3, 4, 8, 1}) {
        d.SetZoom(zoom);
        QCOMPARE(d.Zoom(), zoom);
        QCOMPARE(d.Canvas()->size(), QSize(320, 200) * zoom);
        QVERIFY2(ShowsBlocks(d, f.p(), zoom), qPrintable(QString::number(zoom)));
        QCOMPARE(d.windowTitle(), zoom == 1 ? QStringLiteral("Pixloom Image: 320x200")
                                            : QStringLiteral("Pixloom Image: 320x200 (\u00D7%1)").arg(zoom));
    }
    // Only what is shown changed.
    QVERIFY(f.p().images.image.pixels == pixels);
    QCOMPARE(f.p().images.image.width, 320);
    QCOMPARE(d.View().Image().size(), QSize(320, 200));

    d.SetZoom(2);
    const QString shot = QDir::temp().filePath(QStringLiteral("pixloom-display-zoom2.png"));
    d.Canvas()->grab().save(shot);
    qInfo("grab saved as %s", qPrintable(shot));
    // Larger than the screen: the client area stays within it and scrolls.
    d.SetZoom(8);
    QVERIFY(d.Scroller()->viewport()->width() < d.Canvas()->width());
}

void DisplayZoomTest::KeysAndWheelChooseTheZoom() {
    ShellFixture f;
    DisplayWindow& d = Generated(f);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(&d, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(d.Zoom(), 2);
    // The window keeps the keyboard for the next zoom key, also when Ctrl is let go
    // before the key.
    QTest::keyPress(&d, Qt::Key_Control);
    QTest::keyPress(&d, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyRelease(&d, Qt::Key_Control);
    QTest::keyRelease(&d, Qt::Key_Minus);
    QCOMPARE(d.Zoom(), 1);
    QTest::keyClick(&d, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(d.Zoom(), 2);
    QTest::qWait(20);
    QCOMPARE(QApplication::activeWindow(), &d);
    // Where "+" is a shifted key: Shift goes down and up inside the Ctrl chord.
    QTest::keyPress(&d, Qt::Key_Control);
    QTest::keyPress(&d, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyPress(&d, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyRelease(&d, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyRelease(&d, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyRelease(&d, Qt::Key_Control);
    QCOMPARE(d.Zoom(), 3);
    QTest::qWait(20);
    QCOMPARE(QApplication::activeWindow(), &d);
    // Shift let go before the key: its release comes as "=".
    QTest::keyPress(&d, Qt::Key_Control);
    QTest::keyPress(&d, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyPress(&d, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyRelease(&d, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyRelease(&d, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyRelease(&d, Qt::Key_Control);
    QCOMPARE(d.Zoom(), 4);
    QTest::qWait(20);
    QCOMPARE(QApplication::activeWindow(), &d);
    QTest::keyClick(&d, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&d, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(d.Zoom(), 2);
    QTest::keyClick(&d, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(&d, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&d, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(d.Zoom(), 8);
    QTest::keyClick(&d, Qt::Key_Plus, Qt::ControlModifier);  // the largest stays
    QCOMPARE(d.Zoom(), 8);
    QTest::keyClick(&d, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(d.Zoom(), 4);
    QTest::keyClick(&d, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(d.Zoom(), 1);
    QTest::keyClick(&d, Qt::Key_Minus, Qt::ControlModifier);  // the smallest stays
    QCOMPARE(d.Zoom(), 1);

    QWidget* viewport = d.Scroller()->viewport();
    const auto wheel = [viewport](int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
    };
    wheel(120, Qt::ControlModifier);
    QCOMPARE(d.Zoom(), 2);
    wheel(120, Qt::NoModifier);  // scrolls, never zooms
    QCOMPARE(d.Zoom(), 2);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(d.Zoom(), 1);

    // The zoom keys never reach the engine: Ctrl+0 is no "0", and U still undoes.
    d.SetZoom(3);
    const std::vector<uint8_t> before = f.p().images.undo.pixels;
    QTest::keyClick(&d, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(d.Zoom(), 1);
    d.SetZoom(3);
    QTest::keyClick(&d, Qt::Key_U);
    QTRY_VERIFY(f.p().images.image.pixels == before);
    QCOMPARE(d.Zoom(), 3);
    QVERIFY(ShowsBlocks(d, f.p(), 3));
}

// A generation into a zoomed window draws in the picture's coordinates; its rows reach
// the screen as blocks.
void DisplayZoomTest::RowsDrawnWhileZoomedReachTheirBlocks() {
    ShellFixture f;
    DisplayWindow& d = Generated(f);
    d.SetZoom(2);
    f.w().List()->setCurrentRow(15);  // another function into the open window
    f.w().Command(1010);
    QCOMPARE(f.w().Display(), &d);
    QVERIFY(ShowsBlocks(d, f.p(), 2));
}

}  // namespace pixloom::shell::test

QTEST_MAIN(pixloom::shell::test::DisplayZoomTest)
#include "display_zoom_test.moc"
