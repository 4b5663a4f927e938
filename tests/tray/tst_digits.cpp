#include "TrayDigits.h"
#include "TrayFixture.h"
#include "TrayMenu.h"
#include "TrayPictures.h"
#include "tst_tray.h"

#include <QApplication>
#include <QtTest>

#include <limits>

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Navy = 0xFF00007F;

} // namespace

void TrayDigitsTest::pixelFont_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("humidity");
    QTest::addColumn<QStringList>("art");

    QTest::newRow("-5.3 °C: minus, 5, comma, 3")
        << -5.3f << false
        << QStringList{
               "................", "............##..", ".####......#..#.", "...........#..#.",
               "............##..", "................", "...####...###...", "...#.........#..",
               "...#.........#..", "...###.....##...", "......#......#..", "......#......#..",
               "......#......#..", "...###..#.###...", "........#.......", ".......#........",
           };
    QTest::newRow("23.0 °C: two digits, no comma")
        << 23.0f << false
        << QStringList{
               "................", "............##..", "...........#..#.", "...........#..#.",
               "............##..", "................", "...###..###.....", "......#....#....",
               "......#....#....", "......#..##.....", ".....#.....#....", "....#......#....",
               "...#.......#....", "...####.###.....", "................", "................",
           };
    QTest::newRow("105.0 °C: three digits")
        << 105.0f << false
        << QStringList{
               "................", "............##..", "...........#..#.", "...........#..#.",
               "............##..", "................", "....#..##..####.", "...##.#..#.#....",
               "..#.#.#..#.#....", "....#.#..#.###..", "....#.#..#....#.", "....#.#..#....#.",
               "....#.#..#....#.", "....#..##..###..", "................", "................",
           };
    QTest::newRow("45.25 %: the tie goes to 2")
        << 45.25f << true
        << QStringList{
               "................", "....##...#..##..", "...#..#..#.#..#.", "...#..#.#..#..#.",
               "....##..#...##..", "................", "#..#.####...###.", "#..#.#.........#",
               "#..#.#.........#", "####.###.......#", "...#....#.....#.", "...#....#....#..",
               "...#....#...#...", "...#.###..#.####", "..........#.....", ".........#......",
           };
    const QStringList ten{
        "................", "............##..", "...........#..#.", "...........#..#.",
        "............##..", "................", "......#..##.....", ".....##.#..#....",
        "....#.#.#..#....", "......#.#..#....", "......#.#..#....", "......#.#..#....",
        "......#.#..#....", "......#..##.....", "................", "................",
    };
    QTest::newRow("9.96 carries to 10") << 9.96f << false << ten;
    QTest::newRow("19.97 carries to 20") << 19.97f << false
                                         << QStringList{
                                                "................", "............##..", "...........#..#.",
                                                "...........#..#.", "............##..", "................",
                                                "...###...##.....", "......#.#..#....", "......#.#..#....",
                                                "......#.#..#....", ".....#..#..#....", "....#...#..#....",
                                                "...#....#..#....", "...####..##.....", "................",
                                                "................",
                                            };
    // Between 9.9 and 10 the value still has one integer digit: no leading zero.
    QTest::newRow("9.93 shows 9,9") << 9.93f << false
                                    << QStringList{
                                           "................", "............##..", "...........#..#.",
                                           "...........#..#.", "............##..", "................",
                                           "....##.....##...", "...#..#...#..#..", "...#..#...#..#..",
                                           "....###....###..", "......#......#..", "......#......#..",
                                           "......#......#..", "...###..#.###...", "........#.......",
                                           ".......#........",
                                       };
    // The reading 99.9 is not above 99.9, even though the nearest single-precision number is a little larger.
    QTest::newRow("99.9 %: two digits and a decimal")
        << 99.9f << true
        << QStringList{
               "................", "....##...#..##..", "...#..#..#.#..#.", "...#..#.#..#..#.",
               "....##..#...##..", "................", ".##...##.....##.", "#..#.#..#...#..#",
               "#..#.#..#...#..#", ".###..###....###", "...#....#......#", "...#....#......#",
               "...#....#......#", "###..###..#.###.", "..........#.....", ".........#......",
           };
    QTest::newRow("7.0 °C: one digit in the middle")
        << 7.0f << false
        << QStringList{
               "................", "............##..", "...........#..#.", "...........#..#.",
               "............##..", "................", "......####......", ".........#......",
               ".........#......", ".........#......", "........#.......", ".......#........",
               ".......#........", ".......#........", "................", "................",
           };
}

void TrayDigitsTest::pixelFont() {
    QFETCH(float, value);
    QFETCH(bool, humidity);
    QFETCH(QStringList, art);
    const QImage painted =
        TrayDigits::paint(value, humidity ? TrayDigits::Unit::Percent : TrayDigits::Unit::Celsius, White, Navy);
    QCOMPARE(firstDifference(painted, artImage(art, White, Navy)), QString());
    // Neither colour is the transparent key, so the icon is wholly opaque.
    QCOMPARE(firstDifference(TrayDigits::withTransparency(painted), artImage(art, White, Navy)), QString());
}

void TrayDigitsTest::wildValuesShowTheCap() {
    const QImage cap = TrayDigits::paint(999.0f, TrayDigits::Unit::Celsius, White, Navy);
    for (float wild : {1e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        QCOMPARE(firstDifference(TrayDigits::paint(wild, TrayDigits::Unit::Celsius, White, Navy), cap), QString());
}

void TrayDigitsTest::firstDecimal_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("integer");
    QTest::addColumn<int>("decimal");
    QTest::newRow("tie down to even") << 45.25 << 45 << 2;
    QTest::newRow("tie up to even") << 0.75 << 0 << 8;
    QTest::newRow("plain") << double(5.3f) << 5 << 3;
    QTest::newRow(".95 carries") << 3.95 << 4 << 0;
    QTest::newRow("99.96 carries to 100") << 99.96 << 100 << 0;
}

void TrayDigitsTest::firstDecimal() {
    QFETCH(double, value);
    QFETCH(int, integer);
    QFETCH(int, decimal);
    const TrayDigits::Parts parts = TrayDigits::split(value);
    QCOMPARE(parts.integer, integer);
    QCOMPARE(parts.decimal, decimal);
}

void TrayDigitsTest::lightGreyBecomesTransparent() {
    const QStringList art{
        "................", "............##..", "...........#..#.", "...........#..#.",
        "............##..", "................", "...###..###.....", "......#....#....",
        "......#....#....", "......#..##.....", ".....#.....#....", "....#......#....",
        "...#.......#....", "...####.###.....", "................", "................",
    };
    const QImage icon =
        TrayDigits::withTransparency(TrayDigits::paint(23.0f, TrayDigits::Unit::Celsius, White, 0xFFC0C0C0));
    QCOMPARE(firstDifference(icon, artImage(art, White, qRgba(0, 0, 0, 0))), QString());

    // Light-grey digits on another background vanish instead.
    const QImage inverse =
        TrayDigits::withTransparency(TrayDigits::paint(23.0f, TrayDigits::Unit::Celsius, 0xFFC0C0C0, Navy));
    QCOMPARE(firstDifference(inverse, artImage(art, qRgba(0, 0, 0, 0), Navy)), QString());
}

void TrayDigitsTest::systemFontKeepsTwoColours() {
    // A font of the system for the digits must not smooth its edges: a blended pixel would neither match the
    // transparent key nor the chosen colours.
    QFont font = QApplication::font();
    font.setPointSize(7);
    const QImage painted = TrayDigits::paint(23.5f, TrayDigits::Unit::Celsius, White, 0xFFC0C0C0, font);
    int digitPixels = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb px = painted.pixel(x, y) | 0xFF000000;
            QVERIFY2(px == White || px == 0xFFC0C0C0, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            if (y >= 5 && px == White)
                ++digitPixels;
        }
    QVERIFY(digitPixels > 0);
    // The unit sign stays where the pixel font has it.
    QCOMPARE(painted.pixel(12, 1) | 0xFF000000, White);
}

void TrayDigitsTest::statePicturesTellApart() {
    const QStringList names = TrayPictures::names();
    QCOMPARE(names, (QStringList{"DS1820", "DS1820OFF", "SensorError", "SensorOFF"}));
    for (int i = 0; i < names.size(); ++i) {
        const QImage a = TrayPictures::image(names[i]);
        QCOMPARE(a.size(), QSize(16, 16));
        for (int j = i + 1; j < names.size(); ++j)
            QVERIFY2(a != TrayPictures::image(names[j]), qPrintable(names[i] + " = " + names[j]));
    }
    QVERIFY(TrayPictures::image(QStringLiteral("nothing")).isNull());
}

void TrayDigitsTest::titleStripReadsUpwards() {
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    const QImage strip = TrayMenu::titleStrip(160, palette, QApplication::font());
    QCOMPARE(strip.size(), QSize(18, 160));
    // The caption's dark end is at the bottom, its light end at the top.
    const QColor bottom = strip.pixelColor(1, 159);
    const QColor top = strip.pixelColor(1, 0);
    QVERIFY(bottom.blue() < top.blue() || bottom.lightness() < top.lightness());
    QCOMPARE(bottom.red(), 0);
    // The title starts at the bottom: its white pixels lie in the lower part and none near the top.
    auto whiteRows = [&](int from, int to) {
        int n = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < strip.width(); ++x)
                if (strip.pixelColor(x, y).lightness() > 230)
                    ++n;
        return n;
    };
    QVERIFY(whiteRows(100, 160) > 0);
    QCOMPARE(whiteRows(0, 40), 0);
}
