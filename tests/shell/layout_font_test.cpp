// The program's own font: where the face is installed, the layout units are 8 x 8 and
// the main window and its preview have the sizes the layout was drawn for.
#include "shell_fixture.h"

#include <QFontDatabase>

#include "shell/layout_units.h"

namespace pixloom::shell::test {

class LayoutFontTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void GivesUnitsOfEightByEight();
};

void LayoutFontTest::GivesUnitsOfEightByEight() {
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Condensed")))
        QSKIP("DejaVu Sans Condensed (fonts-dejavu-extra) is not installed");
    UseLayoutFont();
    const LayoutUnits u = MeasureLayoutUnits(QApplication::font(), *QApplication::style());
    QCOMPARE(u.X, 8);
    QCOMPARE(u.Y, 8);
    ShellFixture f;
    QCOMPARE(f.w().size(), QSize(640, 432));
    QCOMPARE(f.p().settings.PreviewWidth, int16_t(128));
    QCOMPARE(f.p().settings.PreviewHeight, int16_t(128));
}

}  // namespace pixloom::shell::test

QTEST_MAIN(pixloom::shell::test::LayoutFontTest)
#include "layout_font_test.moc"
