// Windows on the screen, against a screen of the test's own: the title bar of every
// window on the available area however it is placed, the display window of a picture
// larger than the screen scrolling over the picture at 1:1, the help window on a small
// screen.
#include "shell_fixture.h"

#include "shell/function_list_view.h"

#include <QScrollArea>
#include <QScrollBar>

#include "program/image_buffers.h"
#include "program/program_palette.h"
#include "shell/display_window.h"
#include "shell/help_viewer.h"
#include "shell/window_placement.h"

namespace pixloom::shell::test {

class PlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { SetAvailableAreaForTests(std::nullopt); }
    void TitleBarStaysOnTheArea();
    void ClientOfALargePictureFitsTheRoom();
    void MainWindowOnASmallScreen();
    void DisplayLargerThanTheScreenScrolls();
    void RememberedPlaceOffTheScreenComesBack();
    void HelpWindowOnASmallScreen();
};

namespace {

// A screen of 1024 x 768 with a panel of 24 pixels along its top.
const QRect kArea(0, 24, 1024, 744);

bool TitleBarOn(const QWidget& w, const QRect& area, int title) {
    const QRect frame = w.frameGeometry();
    return area.contains(frame.topLeft()) && frame.top() + title - 1 <= area.bottom() &&
           (frame.width() > area.width() || frame.right() <= area.right());
}

}  // namespace

void PlacementTest::TitleBarStaysOnTheArea() {
    const int title = 20;
    struct Case {
        const char* what;
        QPoint wanted;
        QSize frame;
        QPoint placed;
    };
    const Case cases[] = {
        {"fits: stays", {100, 80}, {322, 225}, {100, 80}},
        {"left of and above", {-2252, -2511}, {322, 225}, {0, 24}},
        {"off the right", {900, 100}, {322, 225}, {1024 - 322, 100}},
        {"below: the title bar comes up", {10, 760}, {322, 225}, {10, 768 - title}},
        {"only its title bar on it", {10, 700}, {322, 225}, {10, 700}},
        {"wider than the area", {300, 100}, {1282, 889}, {0, 100}},
    };
    for (const Case& c : cases) QCOMPARE(KeepTitleBarOn(kArea, c.wanted, c.frame, title), c.placed);
    // Centred where it fits; too large, its title bar at the top left.
    QCOMPARE(CentreOn(kArea, {642, 457}, title), QPoint((1024 - 642) / 2, 24 + (744 - 457) / 2));
    QCOMPARE(CentreOn(kArea, {1282, 889}, title), QPoint(0, 24));
    QCOMPARE(ClientRoom(kArea, QMargins(1, 20, 1, 5)), QSize(1022, 719));
}

void PlacementTest::ClientOfALargePictureFitsTheRoom() {
    const QSize room(1000, 700);
    const int bar = 16;
    struct Case {
        QSize shown, client;
    };
    const Case cases[] = {
        {{320, 200}, {320, 200}},   {{1000, 700}, {1000, 700}},    {{2000, 1500}, {1000, 700}},
        {{2000, 300}, {1000, 316}}, {{300, 2000}, {316, 700}},     {{2000, 690}, {1000, 700}},
        {{990, 2000}, {1000, 700}}, {{32764, 32767}, {1000, 700}},
    };
    for (const Case& c : cases) QCOMPARE(DisplayWindow::ClientSize(c.shown, room, bar), c.client);
}

void PlacementTest::MainWindowOnASmallScreen() {
    // As a 1024 x 768 screen at a scale factor of 2 is to the program.
    const QRect small(0, 12, 512, 372);
    SetAvailableAreaForTests(small);
    ShellFixture f;
    QCOMPARE(f.w().pos(), small.topLeft());
    SetAvailableAreaForTests(kArea);
    ShellFixture g;
    QCOMPARE(g.w().pos(), QPoint((1024 - g.w().width()) / 2, 24 + (744 - g.w().height()) / 2));
}

void PlacementTest::DisplayLargerThanTheScreenScrolls() {
    SetAvailableAreaForTests(kArea);
    ShellFixture f;
    f.w().List()->setCurrentRow(8);  // Clouds
    f.p().settings.ImageWidth = 2000;
    f.p().settings.ImageHeight = 1500;
    AllocateImage(f.p(), 2000, 1500);
    f.w().Command(1010);
    DisplayWindow* d = f.w().Display();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Pixloom Image: 2000x1500"));
    QCOMPARE(d->frameGeometry(), kArea);  // the whole area, no more
    QVERIFY(TitleBarOn(*d, kArea, 0));
    QCOMPARE(d->Canvas()->size(), QSize(2000, 1500));
    QScrollArea* s = d->Scroller();
    QVERIFY(s->horizontalScrollBar()->isVisible() && s->verticalScrollBar()->isVisible());
    // Scrolled to the far corner, the picture's last pixels show at 1:1 through the
    // palette; the buffer keeps its size.
    s->horizontalScrollBar()->setValue(s->horizontalScrollBar()->maximum());
    s->verticalScrollBar()->setValue(s->verticalScrollBar()->maximum());
    const PixelBuffer& b = f.p().images.image;
    QCOMPARE(b.width, 2000);
    auto showsCorner = [&] {
        const QImage shot = s->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const QPoint from_corner : {QPoint(1, 1), QPoint(7, 300), QPoint(500, 2)}) {
            const int x = 2000 - from_corner.x(), y = 1500 - from_corner.y();  // image column, screen row
            const PaletteEntry e = EntryOrBlack(f.p(), b.pixels[static_cast<size_t>((1499 - y) * 2000 + x)]);
            if (shot.pixel(shot.width() - from_corner.x(), shot.height() - from_corner.y()) !=
                qRgb(e.red, e.green, e.blue))
                return false;
        }
        return true;
    };
    QVERIFY(showsCorner());
    // Another palette: what is in sight, and what comes into sight when scrolled to,
    // takes the new colours.
    f.w().Command(306);  // a red ramp
    QVERIFY(showsCorner());
    s->horizontalScrollBar()->setValue(0);
    s->verticalScrollBar()->setValue(0);
    const QImage top = s->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QPoint at : {QPoint(0, 0), QPoint(900, 600), QPoint(3, 650)}) {
        const PaletteEntry e =
            EntryOrBlack(f.p(), b.pixels[static_cast<size_t>((1499 - at.y()) * 2000 + at.x())]);
        QCOMPARE(top.pixel(at), qRgb(e.red, e.green, e.blue));
    }
}

void PlacementTest::RememberedPlaceOffTheScreenComesBack() {
    SetAvailableAreaForTests(kArea);
    ShellFixture f;
    f.w().Command(1011);
    QVERIFY(f.w().Display());
    QCOMPARE(f.w().Display()->pos(), kArea.topLeft());  // the first one: at the area's top left
    f.w().Display()->move(-2252, -2511);                // where a huge window was left
    f.w().CloseDisplay();
    QTRY_VERIFY(f.w().Display() == nullptr);
    f.w().Command(1011);
    QVERIFY(TitleBarOn(*f.w().Display(), kArea, 20));
    f.w().Display()->move(300, 700);  // only its title bar on the screen: kept
    f.w().CloseDisplay();
    QTRY_VERIFY(f.w().Display() == nullptr);
    f.w().Command(1011);
    QCOMPARE(f.w().Display()->pos(), QPoint(300, 700));
}

void PlacementTest::HelpWindowOnASmallScreen() {
    const QRect vga(0, 0, 640, 480);
    SetAvailableAreaForTests(vga);
    QWidget owner;  // its frame stands for the one the help window will get
    owner.show();
    HelpViewer* viewer = HelpViewer::Show(&owner);
    QVERIFY(viewer);
    QVERIFY(vga.contains(viewer->frameGeometry()));
    viewer->close();
    QTRY_VERIFY(HelpViewer::Current() == nullptr);
}

}  // namespace pixloom::shell::test

QTEST_MAIN(pixloom::shell::test::PlacementTest)
#include "placement_test.moc"
