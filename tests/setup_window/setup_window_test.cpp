// The setup window's backdrop, grabbed at three screen sizes: the colour bands, the
// headline's size, place and shadow, the copyright line, and the logo with its colours.
#include <QFontMetrics>
#include <QImage>
#include <QtTest>

#include "install/core/logo.h"
#include "install/core/script.h"
#include "install/setup_window.h"

using install::InstallScript;
using install::SetupWindow;

namespace {

struct Box {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;  // inclusive
    bool Empty() const { return right < 0; }
    void Add(int x, int y) {
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
        bottom = std::max(bottom, y);
    }
};

// The pixels of rows [top, bottom) that pass test.
template <class Test>
Box Find(const QImage& image, int top, int bottom, Test test) {
    Box box;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y))) box.Add(x, y);
    return box;
}

bool White(QRgb c) { return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250; }
bool Light(QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180; }
bool Black(QRgb c) { return qRed(c) < 8 && qGreen(c) < 8 && qBlue(c) < 8; }

QImage Grab(SetupWindow& window, int width, int height) {
    window.resize(width, height);
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A bitmap file with a 40-byte header, 8 bits per pixel, the given colour table and rows
// (bottom row first, each padded to 4 bytes).
QByteArray Bitmap8(int width, int height, const std::vector<QRgb>& table, const std::vector<uint8_t>& rows,
                   uint32_t compression = 0) {
    QByteArray b(14 + 40, '\0');
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    for (QRgb c : table) {
        b.append(static_cast<char>(qBlue(c)));
        b.append(static_cast<char>(qGreen(c)));
        b.append(static_cast<char>(qRed(c)));
        b.append('\0');
    }
    for (uint8_t v : rows) b.append(static_cast<char>(v));
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(30, compression, 4);
    put(46, static_cast<uint32_t>(table.size()), 4);
    return b;
}

}  // namespace

class SetupWindowTest : public QObject {
    Q_OBJECT
private slots:
    void backdropBandsAndHeadline_data();
    void backdropBandsAndHeadline();
    void logoDrawnWithItsColoursAtItsPlace();
    void compressedLogoShowsTheBackdropWhereItSkips();
    void positionsOutsideTheTableAreTheFirst();
    void logoWiderThanTheWindowShowsItsVisiblePart();
};

void SetupWindowTest::backdropBandsAndHeadline_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("band");
    QTest::newRow("640x480") << 640 << 480 << 36 << 4;
    QTest::newRow("800x600") << 800 << 600 << 42 << 4;
    QTest::newRow("1024x768") << 1024 << 768 << 48 << 6;
}

void SetupWindowTest::backdropBandsAndHeadline() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, cell);
    InstallScript script;
    script.headline = "HH";
    script.copyright = "HH";
    script.headPos = 1;             // top centre
    script.copyPos = 4;             // bottom centre
    script.color = {40, 300, 128};  // green beyond 255 keeps its low 8 bits, as an RGB value does
    SetupWindow window(script, std::nullopt);
    const QImage image = Grab(window, width, height);
    QCOMPARE(image.size(), QSize(width, height));
    if (qEnvironmentVariableIsSet("SETUP_GRABS"))
        image.save(qEnvironmentVariable("SETUP_GRABS") + QStringLiteral("/backdrop-%1.png").arg(width));

    // Bands of (H + 32) / 128 rows, each one colour from its top row to its last.
    const int band = (height + 32) / 128;
    QTEST(band, "band");
    for (int k : {0, 1, 7, height / band / 2, height / band - 1}) {
        const int y = k * band;
        const int remaining = height - y;
        const QRgb expected =
            qRgb(40 * remaining / height, (300 * remaining / height) & 0xFF, 128 * remaining / height);
        for (int row : {y, y + band - 1})
            for (int x : {0, width - 1}) QCOMPARE(image.pixel(x, row), expected);
    }

    // The headline: white, its cell 36, 42 or 48 pixels tall, centred on W / 2 + 5 less
    // the 5 pixels of the shadow offset, its cell's top at 15 - 5.
    const QFont font = SetupWindow::HeadlineFont(width);
    QVERIFY(font.bold() && font.italic());
    const QFontMetrics metrics(font);
    QVERIFY2(metrics.height() <= cell && metrics.height() >= cell - 2,
             qPrintable(QString::number(metrics.height())));
    const Box white = Find(image, 0, height / 2, White);
    QVERIFY(!white.Empty());
    const QRect glyphs = metrics.tightBoundingRect(QStringLiteral("HH"));
    QVERIFY(qAbs((white.bottom - white.top + 1) - glyphs.height()) <= 1);
    // Capital letters of this face stand about 0.64 of the cell tall.
    QVERIFY2(qAbs((white.bottom - white.top + 1) - cell * 64 / 100) <= 2,
             qPrintable(QString::number(white.bottom - white.top)));
    QVERIFY(qAbs(white.top - (10 + metrics.ascent() + glyphs.top())) <= 1);
    QVERIFY(qAbs((white.left + white.right) / 2 - width / 2) <= 2);
    // Its black shadow lies 5 pixels down and to the right.
    const Box black = Find(image, 0, height / 2, Black);
    QVERIFY(qAbs(black.right - (white.right + 5)) <= 1);
    QVERIFY(qAbs(black.bottom - (white.bottom + 5)) <= 1);

    // The copyright line in the window's font, its cell's bottom edge at H - 5 (the white
    // text 5 above).
    const QFontMetrics small(window.font());
    const Box line = Find(image, height / 2, height, Light);  // small text is smoothed
    QVERIFY(!line.Empty());
    QVERIFY(qAbs(line.bottom - (height - 10 - small.descent() - 1)) <= 1);
    QVERIFY(qAbs((line.left + line.right) / 2 - width / 2) <= 2);
}

void SetupWindowTest::logoDrawnWithItsColoursAtItsPlace() {
    // 3 x 2 pixels; the file holds the bottom row first.
    const std::vector<QRgb> table = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    const QByteArray file = Bitmap8(3, 2, table, {0, 1, 2, 0, /* top row: */ 3, 3, 0, 0});
    const std::optional<install::Logo> logo =
        install::ParseLogo(std::vector<uint8_t>(file.begin(), file.end()));
    QVERIFY(logo);
    InstallScript script;
    script.logoPos = 5;  // bottom right
    SetupWindow window(script, logo);
    const QImage image = Grab(window, 640, 480);
    const int left = 640 - 3 - 10, top = 480 - 2 - 10;
    const QRgb expected[2][3] = {{table[3], table[3], table[0]}, {table[0], table[1], table[2]}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) QCOMPARE(image.pixel(left + x, top + y), expected[y][x]);
    // Around it the bands.
    QCOMPARE(qRed(image.pixel(left - 1, top)), 0);
    QCOMPARE(qRed(image.pixel(left + 3, top)), 0);
}

// A compressed logo: where its stream skips pixels the backdrop shows through.
void SetupWindowTest::compressedLogoShowsTheBackdropWhereItSkips() {
    const std::vector<QRgb> table = {qRgb(255, 0, 0), qRgb(0, 255, 0)};
    // RLE8, one row: a pixel of colour 0, a delta over one pixel, a pixel of colour 1.
    const QByteArray file = Bitmap8(3, 1, table, {1, 0, 0, 2, 1, 0, 1, 1, 0, 1}, 1);
    const std::optional<install::Logo> logo =
        install::ParseLogo(std::vector<uint8_t>(file.begin(), file.end()));
    QVERIFY(logo);
    InstallScript script;
    SetupWindow window(script, logo);
    const QImage image = Grab(window, 640, 480);
    QCOMPARE(image.pixel(10, 10), table[0]);
    QCOMPARE(image.pixel(11, 10), qRgb(0, 0, 128 * (480 - 8) / 480));  // the band behind it
    QCOMPARE(image.pixel(12, 10), table[1]);
}

void SetupWindowTest::positionsOutsideTheTableAreTheFirst() {
    const QByteArray file = Bitmap8(1, 1, {qRgb(255, 255, 255)}, {0, 0, 0, 0});
    InstallScript script;
    script.logoPos = 6;
    script.headline = "H";
    script.headPos = -1;
    SetupWindow window(script, install::ParseLogo(std::vector<uint8_t>(file.begin(), file.end())));
    const QImage image = Grab(window, 800, 600);
    QCOMPARE(image.pixel(10, 10), qRgb(255, 255, 255));  // the logo at (10, 10)
    const Box white = Find(image, 12, 300, White);       // the headline from (15, 15), less 5
    QVERIFY(!white.Empty());
    QVERIFY(white.left >= 10 && white.left <= 16);
}

void SetupWindowTest::logoWiderThanTheWindowShowsItsVisiblePart() {
    // 2000 x 2 pixels, column x of colour x mod 256, at the top right of a 640-pixel window:
    // its right end shows from the window's left edge on, and only that much is kept.
    std::vector<QRgb> table;
    for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, 255 - i, 7));
    std::vector<uint8_t> rows;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2000; ++x) rows.push_back(static_cast<uint8_t>(x % 256));
    const QByteArray file = Bitmap8(2000, 2, table, rows);
    InstallScript script;
    script.logoPos = 2;
    SetupWindow window(script, install::ParseLogo(std::vector<uint8_t>(file.begin(), file.end())));
    const QImage image = Grab(window, 640, 480);
    const int left = 640 - 2000 - 10;  // the logo's left edge, off the window
    for (int x : {0, 1, 300, 629}) QCOMPARE(image.pixel(x, 10), table[static_cast<size_t>((x - left) % 256)]);
    QCOMPARE(image.pixel(630, 10), qRgb(0, 0, 128 * (480 - 8) / 480));  // the band beyond its right end
    QCOMPARE(window.LogoImage().size(), QSize(630, 2));
    // A window as wide as the logo and more shows all of it.
    QCOMPARE(Grab(window, 2100, 480).pixel(2100 - 10 - 2000, 11), table[0]);
    QCOMPARE(window.LogoImage().size(), QSize(2000, 2));
}

QTEST_MAIN(SetupWindowTest)
#include "setup_window_test.moc"
