// TGauge: clamping, the inverse-colour text, repaint only on a changed percentage, and what it
// tells assistive technology.

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QImage>
#include <QtTest>

#include "Gauge.h"
#include "WindowFont.h"

namespace {

// The main window's gauge: 321 x 25.
constexpr int kWidth = 321;
constexpr int kHeight = 25;

class CountingGauge : public TGauge {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    TGauge::paintEvent(event);
  }
};

QImage Render(int position) {
  TGauge gauge;
  gauge.setFont(vcl::WindowFont());
  gauge.resize(kWidth, kHeight);
  gauge.SetProgress(position);
  QImage image(gauge.size(), QImage::Format_RGB32);
  gauge.render(&image);
  return image;
}

bool IsBlack(QRgb c) { return qRed(c) < 64 && qGreen(c) < 64 && qBlue(c) < 64; }
bool IsWhite(QRgb c) { return qRed(c) > 192 && qGreen(c) > 192 && qBlue(c) > 192; }

// Pixels of colour `want` inside the columns [x0, x1) of the text row band.
int CountInBand(const QImage& image, int x0, int x1, bool (*want)(QRgb)) {
  int n = 0;
  for (int y = 4; y < kHeight - 4; ++y) {
    for (int x = x0; x < x1; ++x) {
      n += want(image.pixel(x, y)) ? 1 : 0;
    }
  }
  return n;
}

}  // namespace

class TestGauge : public QObject {
  Q_OBJECT

 private slots:
  void clampsPosition_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("stored");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("inside") << 36 << 36;
    QTest::newRow("full") << 100 << 100;
    QTest::newRow("above range (136)") << 136 << 100;
    QTest::newRow("below range") << -5 << 0;
    QTest::newRow("int min") << std::numeric_limits<int>::min() << 0;
    QTest::newRow("int max") << std::numeric_limits<int>::max() << 100;
  }
  void clampsPosition() {
    QFETCH(int, position);
    QFETCH(int, stored);
    TGauge gauge;
    gauge.SetProgress(position);
    QCOMPARE(gauge.Progress(), stored);
    QCOMPARE(gauge.PercentDone(), stored);
  }

  void drawsFrameBarAndInverseText() {
    const QImage image = Render(50);
    const int barEdge = 1 + (kWidth - 2) * 50 / 100;
    QVERIFY2(IsBlack(image.pixel(0, 0)) && IsBlack(image.pixel(kWidth - 1, kHeight - 1)),
             "the 1-pixel frame is black");
    QVERIFY2(IsBlack(image.pixel(5, 3)), "the bar is black from the left");
    QVERIFY2(IsWhite(image.pixel(kWidth - 5, 3)), "the rest is white");
    // "50%" straddles the bar's edge at the centre: white glyph pixels must appear on the bar
    // and black ones on the white side, or the text vanishes into its background.
    const int whiteOnBar = CountInBand(image, barEdge - 20, barEdge, IsWhite);
    const int blackOnWhite = CountInBand(image, barEdge, barEdge + 20, IsBlack);
    QVERIFY2(whiteOnBar > 5, "the text over the bar is drawn in white");
    QVERIFY2(blackOnWhite > 5, "the text over the white part is drawn in black");
  }

  void showsTextAtEitherEnd_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("overBar");
    QTest::newRow("0%: text on white") << 0 << false;
    QTest::newRow("100%: text on the bar") << 100 << true;
  }
  void showsTextAtEitherEnd() {
    QFETCH(int, position);
    QFETCH(bool, overBar);
    const QImage image = Render(position);
    const int centre = kWidth / 2;
    const int glyphs = CountInBand(image, centre - 20, centre + 20, overBar ? IsWhite : IsBlack);
    QVERIFY2(glyphs > 10, "the percentage is visible against the colour beneath it");
  }

  void showsTheClampedPercentage() {
    QCOMPARE(Render(136), Render(100));
    QCOMPARE(Render(-1), Render(0));
    QVERIFY2(Render(37) != Render(36), "a different percentage draws a different picture");
  }

  void repaintsAtOnceOnlyOnChange() {
    CountingGauge gauge;
    gauge.resize(kWidth, kHeight);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    QCoreApplication::processEvents();
    const int base = gauge.paints;

    gauge.SetProgress(10);
    QCOMPARE(gauge.paints, base + 1);  // synchronously, without returning to the event loop

    gauge.SetProgress(10);
    gauge.SetProgress(100);
    const int afterFull = gauge.paints;
    gauge.SetProgress(136);  // still shows 100%
    QCOMPARE(gauge.paints, afterFull);
    QCOMPARE(afterFull, base + 2);
  }

  void isReadAsAProgressBar() {
    TGauge gauge;
    gauge.SetProgress(42);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&gauge);
    QVERIFY(iface != nullptr);
    QCOMPARE(iface->role(), QAccessible::ProgressBar);
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("42%"));
    QAccessibleValueInterface* value = iface->valueInterface();
    QVERIFY2(value != nullptr, "the gauge offers its position as a value");
    QCOMPARE(value->currentValue().toInt(), 42);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 100);
    value->setCurrentValue(7);
    QCOMPARE(gauge.Progress(), 42);  // read-only for assistive technology
    gauge.SetProgress(136);
    QCOMPARE(value->currentValue().toInt(), 100);
  }
};

QTEST_MAIN(TestGauge)
#include "tst_gauge.moc"
