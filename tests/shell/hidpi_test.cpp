// The windows on a screen of two device pixels to the unit (a scale factor of 2): the
// geometry multiplied out and drawn at the device's resolution, each image pixel of
// the display a 2 x 2 block of its own colour, never smoothed; the main window, larger
// than such a screen, with its title bar on it.
#include "shell_fixture.h"

#include "program/image_buffers.h"
#include "program/program_palette.h"
#include "shell/display_window.h"
#include "shell/function_list_view.h"
#include "shell/my_button.h"

namespace pixloom::shell::test {

class HiDpiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void DisplayShowsEachPixelAsATwoByTwoBlock();
    void ButtonsAreDrawnAtTheDeviceResolution();
    void MainWindowStartsOnTheScreen();
};

void HiDpiTest::DisplayShowsEachPixelAsATwoByTwoBlock() {
    ShellFixture f;
    QCOMPARE(f.w().devicePixelRatio(), 2.0);
    f.w().List()->setCurrentRow(8);  // Clouds: neighbours differ, smoothing would show
    f.p().settings.ImageWidth = 64;
    f.p().settings.ImageHeight = 40;
    AllocateImage(f.p(), 64, 40);
    f.w().Command(1010);
    DisplayWindow* d = f.w().Display();
    QVERIFY(d);
    QCOMPARE(d->Canvas()->size(), QSize(64, 40));
    const QPixmap shot = d->Canvas()->grab();
    QCOMPARE(shot.devicePixelRatio(), 2.0);
    const QImage device = shot.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(device.size(), QSize(128, 80));
    const PixelBuffer& b = f.p().images.image;
    int differingNeighbours = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            const PaletteEntry e = EntryOrBlack(f.p(), b.pixels[static_cast<size_t>((39 - y) * 64 + x)]);
            const QRgb want = qRgb(e.red, e.green, e.blue);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) QCOMPARE(device.pixel(2 * x + dx, 2 * y + dy), want);
            if (x > 0)
                differingNeighbours += b.pixels[static_cast<size_t>((39 - y) * 64 + x - 1)] !=
                                       b.pixels[static_cast<size_t>((39 - y) * 64 + x)];
        }
    QVERIFY(differingNeighbours > 100);
}

void HiDpiTest::ButtonsAreDrawnAtTheDeviceResolution() {
    ShellFixture f;
    MyButton* generate = f.w().Button(1010);
    QVERIFY(generate);
    const LayoutUnits& u = f.w().Units();
    QCOMPARE(generate->geometry(), QRect(66 * u.X, 39 * u.Y, 12 * u.X, 3 * u.Y));
    const QImage device = generate->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(device.size(), 2 * generate->size());
    // The border and the face's lines: each a unit wide, two device pixels.
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    for (int x : {0, 1}) QCOMPARE(device.pixel(x, device.height() / 2), black);
    for (int x : {2, 3}) QCOMPARE(device.pixel(x, device.height() / 2), white);
    for (int y : {0, 1}) QCOMPARE(device.pixel(device.width() / 3, y), black);
    for (int y : {2, 3}) QCOMPARE(device.pixel(device.width() / 3, y), white);
}

void HiDpiTest::MainWindowStartsOnTheScreen() {
    ShellFixture f;
    const QRect area = f.w().screen()->availableGeometry();
    QVERIFY(area.contains(f.w().frameGeometry().topLeft()));
}

}  // namespace pixloom::shell::test

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    pixloom::shell::test::HiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hidpi_test.moc"
