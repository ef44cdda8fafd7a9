// The shell's own controls on the offscreen platform: the button face at its line
// coordinates, the arrow buttons' steps and acceleration on a manual clock, the edit
// boxes' keyboard filter and Tab order, the indexed views' colours.
#include "engine/panel.h"
#include "shell/adjust_button.h"
#include "shell/indexed_view.h"
#include "shell/my_button.h"
#include "shell/panel_widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace pixloom::shell::test {

class WidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ButtonFaceLinesRaisedAndSunken();
    void ButtonHasItsBlackBorder();
    void ButtonPostsOnlyACompletedClick();
    void ArrowSingleClicks_data();
    void ArrowSingleClicks();
    void ArrowHeldAccelerates_data();
    void ArrowHeldAccelerates();
    void ArrowHeldForSecondsStaysInReach();
    void ArrowStopsOutsideAndRestartsInside();
    void FieldFilters_data();
    void FieldFilters();
    void PastingIsFilteredAsTyping();
    void TabAndEnterGoToTheNextField();
    void PanelAndBoxesShareOneText();
    void ViewsShowThePaletteTable();
    void ColumnAtOnceEqualsItsPixels();
};

namespace {

QImage Face(bool pressed, int width = 48, int height = 24) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter painter(&img);
    DrawMyButtonFace(painter, 0, 0, width - 1, height - 1, QString(), pressed);
    return img;
}

const QColor kWhite(Qt::white), kGrey(128, 128, 128), kFace(192, 192, 192);

// A panel of one integer field, one real field, a caption and another real field.
struct PanelFixture {
    PanelFixture() : widgets(panel, units, &parent) {
        parent.resize(600, 300);
        panel.AddIntegerField("Count", 5, 0, 0);
        panel.AddRealField("Scale", 0.5, 0, 3);
        panel.AddPanelLabel("Mode", 100, 60);
        panel.AddRealField("Shift", 0.0, 0, 9);
        widgets.PanelRebuilt();
        parent.show();
        QVERIFY2(QTest::qWaitForWindowActive(&parent), "window not active");
    }
    LayoutUnits units;
    Panel panel;
    QWidget parent;
    PanelWidgets widgets;
};

}  // namespace

void WidgetsTest::ButtonFaceLinesRaisedAndSunken() {
    const QImage raised = Face(false);
    // R = 47, B = 23: white from (0, 22) up and along the top, and the inner white line;
    // grey along the inner bottom and right; the outer right and bottom stay face.
    for (QPoint p : {QPoint(0, 22), QPoint(0, 0), QPoint(46, 0), QPoint(2, 1), QPoint(1, 20), QPoint(1, 1)})
        QCOMPARE(QColor(raised.pixel(p)), kWhite);
    for (QPoint p : {QPoint(1, 21), QPoint(45, 21), QPoint(45, 2), QPoint(45, 1), QPoint(44, 2),
                     QPoint(44, 20), QPoint(2, 20)})
        QCOMPARE(QColor(raised.pixel(p)), kGrey);
    for (QPoint p : {QPoint(47, 0), QPoint(0, 23), QPoint(47, 23), QPoint(46, 22), QPoint(10, 10)})
        QCOMPARE(QColor(raised.pixel(p)), kFace);

    const QImage sunken = Face(true);
    for (QPoint p : {QPoint(0, 22), QPoint(0, 1), QPoint(0, 0), QPoint(45, 0)})
        QCOMPARE(QColor(sunken.pixel(p)), kGrey);
    for (QPoint p : {QPoint(46, 0), QPoint(1, 1), QPoint(45, 21), QPoint(0, 23)})
        QCOMPARE(QColor(sunken.pixel(p)), kFace);

    // "&" is not measured and underlines the next letter: the text box of "&Go" is the
    // one of "Go", and the underline lies below the G.
    QImage a(80, 24, QImage::Format_RGB32), b(80, 24, QImage::Format_RGB32);
    {
        QPainter pa(&a), pb(&b);
        DrawMyButtonFace(pa, 0, 0, 79, 23, QStringLiteral("&Go"), false);
        DrawMyButtonFace(pb, 0, 0, 79, 23, QStringLiteral("Go"), false);
    }
    QVERIFY(a != b);
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    QVERIFY(differing > 0 && differing < 20);  // only the underline
}

// On the screen the face lies inside the control's one-pixel black border.
void WidgetsTest::ButtonHasItsBlackBorder() {
    MyButton button(QStringLiteral("+"), 1002, nullptr);
    button.resize(32, 24);
    const QImage shot = button.grab().toImage();
    const QColor black(Qt::black);
    for (int x = 0; x < 32; ++x) {
        QCOMPARE(QColor(shot.pixel(x, 0)), black);
        QCOMPARE(QColor(shot.pixel(x, 23)), black);
    }
    for (int y = 0; y < 24; ++y) {
        QCOMPARE(QColor(shot.pixel(0, y)), black);
        QCOMPARE(QColor(shot.pixel(31, y)), black);
    }
    QCOMPARE(QColor(shot.pixel(1, 1)), kWhite);   // the face's raised edge, inside it
    QCOMPARE(QColor(shot.pixel(30, 22)), kGrey);  // its shadow, just inside the border
}

void WidgetsTest::ButtonPostsOnlyACompletedClick() {
    QWidget main;
    main.setFocusPolicy(Qt::StrongFocus);
    auto* other = new QLineEdit(&main);
    auto* button = new MyButton(QStringLiteral("&Generate"), 1010, &main);
    button->setGeometry(0, 40, 84, 21);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QSignalSpy posted(button, &MyButton::Command);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.at(0).at(0).toInt(), 1010);

    other->setFocus();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(button->Pressed());
    QTest::mouseMove(button, QPoint(200, 5));
    QVERIFY(!button->Pressed());  // drawn raised while the pointer is outside
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(200, 5));
    QCOMPARE(posted.count(), 1);
    QVERIFY(main.hasFocus());  // the focus went back to the main window
}

void WidgetsTest::ArrowSingleClicks_data() {
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("real");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("after");
    QTest::newRow("int up") << true << false << 0 << "5"
                            << "6";
    QTest::newRow("int up shift") << true << false << int(Qt::ShiftModifier) << "5"
                                  << "7";
    QTest::newRow("int up ctrl") << true << false << int(Qt::ControlModifier) << "5"
                                 << "15";
    QTest::newRow("int ctrl wins") << true << false << int(Qt::ControlModifier | Qt::ShiftModifier) << "5"
                                   << "15";
    QTest::newRow("int down from 0") << false << false << 0 << "0"
                                     << "-1";
    QTest::newRow("int wraps") << true << false << 0 << "32767"
                               << "-32768";
    QTest::newRow("real up") << true << true << 0 << "0.5"
                             << "0.6";
    QTest::newRow("real shift") << true << true << int(Qt::ShiftModifier) << "0.5"
                                << "1.5";
    QTest::newRow("real ctrl") << false << true << int(Qt::ControlModifier) << "0.5"
                               << "0.49";
    QTest::newRow("real from text") << true << true << 0 << "abc"
                                    << "0.1";
}

void WidgetsTest::ArrowSingleClicks() {
    QFETCH(bool, up);
    QFETCH(bool, real);
    QFETCH(int, modifiers);
    QFETCH(QString, start);
    QFETCH(QString, after);
    AdjustButton::UseManualClock(true);
    PanelFixture f;
    const int slot = real ? 1 : 0;
    f.panel.SetText(slot, start.toStdString());
    QTest::mouseClick(f.widgets.Arrow(slot, up), Qt::LeftButton, Qt::KeyboardModifiers(modifiers),
                      QPoint(2, 2));
    QCOMPARE(f.widgets.Edit(slot)->text(), after);
    QCOMPARE(QString::fromStdString(f.panel.Text(slot)), after);
    QCOMPARE(f.widgets.Arrow(slot, up)->TimerPeriod(), 0);  // released: stopped
}

void WidgetsTest::ArrowHeldAccelerates_data() {
    QTest::addColumn<bool>("real");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<double>>("steps");  // the step during ticks 1-21, 22-42, ...
    QTest::newRow("int") << false << 0 << QList<double>{1, 2, 4, 8, 16, 16};
    QTest::newRow("int shift") << false << int(Qt::ShiftModifier) << QList<double>{2, 4, 8, 16, 16};
    QTest::newRow("int ctrl") << false << int(Qt::ControlModifier) << QList<double>{10, 10, 10};
    QTest::newRow("real") << true << 0 << QList<double>{0.1, 0.2, 0.4, 0.8, 1.6, 1.6};
    QTest::newRow("real shift") << true << int(Qt::ShiftModifier) << QList<double>{1.0, 1.0};
    QTest::newRow("real ctrl") << true << int(Qt::ControlModifier)
                               << QList<double>{0.01, 0.02, 0.04, 0.08, 0.16, 0.32, 0.64, 1.28, 1.28};
}

void WidgetsTest::ArrowHeldAccelerates() {
    QFETCH(bool, real);
    QFETCH(int, modifiers);
    QFETCH(QList<double>, steps);
    AdjustButton::UseManualClock(true);
    PanelFixture f;
    const int slot = real ? 1 : 0;
    AdjustButton* arrow = f.widgets.Arrow(slot, true);
    f.panel.SetText(slot, "0");
    QTest::mousePress(arrow, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), QPoint(2, 2));
    QCOMPARE(arrow->TimerPeriod(), 400);
    double expected = steps.front();  // the press steps once
    arrow->Tick();                    // the first tick only speeds the timer up
    QCOMPARE(arrow->TimerPeriod(), 55);
    for (double step : steps) {
        QCOMPARE(real ? arrow->RealStep() : double(arrow->IntegerStep()), step);
        for (int t = 0; t < 21; ++t) arrow->Tick();
        expected += 21 * step;
    }
    QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(2, 2));
    if (real)
        QVERIFY(std::abs(f.panel.GetRealField(slot) - expected) < 0.01);
    else
        QCOMPARE(int(f.panel.GetIntegerField(slot)), int(expected));
}

// Held for three seconds by the clock the timer keeps: the steps start at 455 ms and
// come every 55 ms, 47 of them, so a Count held from 0 reads 1 + 21 + 42 + 5 x 4.
void WidgetsTest::ArrowHeldForSecondsStaysInReach() {
    AdjustButton::UseManualClock(true);
    PanelFixture f;
    AdjustButton* arrow = f.widgets.Arrow(0, true);
    f.panel.SetText(0, "0");
    QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(2, 2));
    for (int ms = arrow->TimerPeriod(); ms <= 3000; ms += arrow->TimerPeriod()) arrow->Tick();
    QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(f.widgets.Edit(0)->text(), QStringLiteral("84"));
}

void WidgetsTest::ArrowStopsOutsideAndRestartsInside() {
    AdjustButton::UseManualClock(true);
    PanelFixture f;
    AdjustButton* arrow = f.widgets.Arrow(0, false);
    f.panel.SetText(0, "100");
    QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(2, 2));
    arrow->Tick();
    for (int t = 0; t < 25; ++t) arrow->Tick();  // 21 steps of 1, then 4 of 2
    QCOMPARE(f.widgets.Edit(0)->text(), QStringLiteral("70"));
    QTest::mouseMove(arrow, QPoint(arrow->width() + 5, 2));
    for (int t = 0; t < 10; ++t) arrow->Tick();
    QCOMPARE(f.widgets.Edit(0)->text(), QStringLiteral("70"));
    QTest::mouseMove(arrow, QPoint(arrow->width(), arrow->height()));  // both ends count as inside
    QCOMPARE(arrow->IntegerStep(), 1);  // the repaint started the acceleration anew
    arrow->Tick();
    QCOMPARE(f.widgets.Edit(0)->text(), QStringLiteral("69"));
    QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(2, 2));
}

void WidgetsTest::FieldFilters_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("int digits only") << 0 << "12-3.x4 "
                                     << "1234";
    QTest::newRow("int no minus at start") << 0 << "-7"
                                           << "7";
    QTest::newRow("real minus at start") << 1 << "-1.5"
                                         << "-1.5";
    QTest::newRow("real minus later dropped") << 1 << "1-5"
                                              << "15";
    QTest::newRow("real many points") << 1 << "1..2.e"
                                      << "1..2.";
}

void WidgetsTest::FieldFilters() {
    QFETCH(int, slot);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    PanelFixture f;
    QLineEdit* edit = f.widgets.Edit(slot);
    edit->clear();
    f.panel.SetText(slot, "");
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(QString::fromStdString(f.panel.Text(slot)), shown);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), shown.left(shown.size() - 1));
}

// Pasted text passes the filter character by character as if typed, by Ctrl+V, by
// Shift+Insert and by the middle button (where the platform has a selection).
void WidgetsTest::PastingIsFilteredAsTyping() {
    PanelFixture f;
    QClipboard* clipboard = QGuiApplication::clipboard();
    struct Case {
        int slot;
        const char* pasted;
        const char* shown;
    };
    const Case cases[] = {
        {0, "a-12.5x\t9", "1259"}, {1, "-1.5e-3\n", "-1.53"}, {1, "x-2", "-2"},  // "-" still at the start
    };
    for (const Case& c : cases) {
        for (const QKeySequence& keys :
             {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
            QLineEdit* edit = f.widgets.Edit(c.slot);
            edit->setFocus();
            edit->clear();
            f.panel.SetText(c.slot, "");
            clipboard->setText(QString::fromUtf8(c.pasted));
            QTest::keySequence(edit, keys);
            QCOMPARE(edit->text(), QString::fromUtf8(c.shown));
            QCOMPARE(QString::fromStdString(f.panel.Text(c.slot)), QString::fromUtf8(c.shown));
            QVERIFY(edit->hasFocus());  // the pasted Tab and Enter moved nothing
        }
    }
    // Pasted into the middle: "-" is refused there, as typed.
    QLineEdit* real = f.widgets.Edit(1);
    real->setText("12");
    real->setCursorPosition(1);
    clipboard->setText("-3");
    QTest::keySequence(real, QKeySequence(Qt::CTRL | Qt::Key_V));
    QCOMPARE(real->text(), QStringLiteral("132"));
    if (clipboard->supportsSelection()) {
        QLineEdit* count = f.widgets.Edit(0);
        count->setText("7");
        clipboard->setText("4x4", QClipboard::Selection);
        QTest::mouseClick(count, Qt::MiddleButton, {}, QPoint(count->width() - 3, count->height() / 2));
        QCOMPARE(count->text(), QStringLiteral("744"));
    }
}

void WidgetsTest::TabAndEnterGoToTheNextField() {
    PanelFixture f;
    f.widgets.Edit(0)->setFocus();
    QVERIFY(f.widgets.Edit(0)->hasFocus());
    QTest::keyClick(f.widgets.Edit(0), Qt::Key_Tab);
    QVERIFY(f.widgets.Edit(1)->hasFocus());
    QTest::keyClick(f.widgets.Edit(1), Qt::Key_Return);
    QVERIFY(f.widgets.Edit(3)->hasFocus());  // the caption in slot 2 is skipped
    QTest::keyClick(f.widgets.Edit(3), Qt::Key_Tab);
    QVERIFY(f.widgets.Edit(0)->hasFocus());                    // from the last back to the first
    QCOMPARE(f.widgets.Edit(0)->text(), QStringLiteral("5"));  // the keys typed nothing
}

void WidgetsTest::PanelAndBoxesShareOneText() {
    PanelFixture f;
    f.panel.SetRealField(1, 2.0);
    QCOMPARE(f.widgets.Edit(1)->text(), QStringLiteral("2.0"));
    f.panel.SetIntegerField(0, -3);
    QCOMPARE(f.widgets.Edit(0)->text(), QStringLiteral("-3"));
    // The geometry of a field at (column, row) = (0, 3) with the default units.
    const int X = f.units.X, Y = f.units.Y;
    QCOMPARE(f.widgets.Edit(1)->geometry(), QRect(12 * X, 3 * (Y + 2), 8 * X, 3 * Y));
    QCOMPARE(f.widgets.Arrow(1, true)->geometry(),
             QRect(20 * X, 3 * (Y + 2) + (3 * Y) / 2 - f.units.arrowHeight, f.units.arrowWidth,
                   f.units.arrowHeight));
    QCOMPARE(f.widgets.Arrow(1, false)->geometry().top(), 3 * (Y + 2) + (3 * Y) / 2);
    f.panel.Clear();
    QVERIFY(f.widgets.Edit(0) == nullptr);
    QVERIFY(f.parent.findChildren<QLineEdit*>().isEmpty());
    QVERIFY(f.parent.findChildren<AdjustButton*>().isEmpty());
}

void WidgetsTest::ViewsShowThePaletteTable() {
    IndexedView view;
    view.Place(QPoint(10, 5), QSize(4, 2));
    view.SetColours({qRgb(255, 0, 0), qRgb(0, 255, 0)});
    view.TakeDirty();
    // Surface coordinates are the view's own; it is painted at (10, 5) of the widget.
    view.SetPixelIndex(0, 0, 0);
    view.SetPixelIndex(1, 0, 1);
    view.SetPixelIndex(2, 0, 2);    // beyond ColorCount: black
    view.SetPixelIndex(3, 0, 255);  // likewise
    view.SetPixelIndex(-1, 0, 1);   // outside the view: ignored
    view.SetPixelIndex(4, 0, 1);    // likewise
    QCOMPARE(view.TakeDirty(), QRect(10, 5, 4, 1));
    auto shot = [&] {
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QPainter painter(&img);
        view.Paint(painter, img.rect());
        return img;
    };
    QImage img = shot();
    QCOMPARE(QColor(img.pixel(10, 5)), QColor(255, 0, 0));
    QCOMPARE(QColor(img.pixel(11, 5)), QColor(0, 255, 0));
    QCOMPARE(QColor(img.pixel(12, 5)), QColor(Qt::black));
    QCOMPARE(QColor(img.pixel(13, 5)), QColor(Qt::black));
    QCOMPARE(QColor(img.pixel(9, 5)), QColor(Qt::blue));
    // A new table recolours what is shown without touching an index; all of it is
    // repainted.
    const QImage indices = view.Image().copy();
    view.SetColours({qRgb(0, 0, 255), qRgb(255, 255, 0)});
    QCOMPARE(view.TakeDirty(), QRect(10, 5, 4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) QCOMPARE(view.Image().pixelIndex(x, y), indices.pixelIndex(x, y));
    img = shot();
    QCOMPARE(QColor(img.pixel(10, 5)), QColor(0, 0, 255));
    QCOMPARE(QColor(img.pixel(11, 5)), QColor(255, 255, 0));
    // A row at once is clipped to the view like single pixels.
    const uint8_t run[6] = {1, 1, 1, 1, 1, 1};
    view.SetRowIndices(-2, 1, run, 6);
    view.SetRowIndices(-2, 2, run, 6);  // below the view: nothing
    img = shot();
    QCOMPARE(QColor(img.pixel(9, 6)), QColor(Qt::blue));
    for (int x = 10; x < 14; ++x) QCOMPARE(QColor(img.pixel(x, 6)), QColor(255, 255, 0));
    // An RGB outline lies above the pixels until the buffer is drawn anew.
    view.SetPixelRgb(0, 1, 1, 2, 3);
    QCOMPARE(QColor(shot().pixel(10, 6)), QColor(1, 2, 3));
    PixelBuffer buffer;
    buffer.width = 4;
    buffer.height = 2;
    buffer.present = true;
    buffer.pixels = {1, 1, 1, 1, 0, 0, 0, 0};  // row 0 (the bottom) green, row 1 (the top) blue
    view.DrawBuffer(buffer);
    img = shot();
    QCOMPARE(QColor(img.pixel(10, 5)), QColor(0, 0, 255));
    QCOMPARE(QColor(img.pixel(10, 6)), QColor(255, 255, 0));
}

// A column at once shows what its pixels one by one would: the same indices, the same
// overlay cleared, the same rows to repaint, clipped to the view at every edge.
void WidgetsTest::ColumnAtOnceEqualsItsPixels() {
    struct Case {
        int x, y, count;
    };
    // In the view's coordinates; the view is painted at (10, 5).
    const Case cases[] = {{1, 3, 4}, {2, 7, 9}, {0, 1, 5}, {3, -1, 3}, {-1, 3, 4}, {4, 3, 4}, {1, 4, 0}};
    const uint8_t column[] = {1, 7, 2, 7, 3, 7, 4, 7, 5, 7, 6, 7, 8, 7, 9, 7, 10, 7};  // every other one used
    for (const Case& k : cases) {
        IndexedView once, each;
        for (IndexedView* v : {&once, &each}) {
            v->Place(QPoint(10, 5), QSize(4, 5));
            v->SetColours({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
            for (int y = 0; y < 5; ++y) v->SetPixelRgb(1, y, 9, 9, 9);
            v->TakeDirty();
        }
        once.SetColumnIndices(k.x, k.y, column, 2, k.count);
        for (int i = 0; i < k.count; ++i) each.SetPixelIndex(k.x, k.y - i, column[2 * i]);
        const QString at = QString("column %1 from row %2, %3 pixels").arg(k.x).arg(k.y).arg(k.count);
        QVERIFY2(once.Image() == each.Image(), qPrintable(at));
        QVERIFY2(once.TakeDirty() == each.TakeDirty(), qPrintable(at));
        QImage a(20, 12, QImage::Format_RGB32), b(20, 12, QImage::Format_RGB32);
        a.fill(Qt::white);
        b.fill(Qt::white);
        QPainter pa(&a), pb(&b);
        once.Paint(pa, a.rect());
        each.Paint(pb, b.rect());
        pa.end();
        pb.end();
        QVERIFY2(a == b, qPrintable(at));
    }
}
}  // namespace pixloom::shell::test

QTEST_MAIN(pixloom::shell::test::WidgetsTest)
#include "widgets_test.moc"
