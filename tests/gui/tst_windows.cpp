// The two windows as laid out: captions, sizes, places, texts, fonts, tab order and what they
// tell assistive technology.

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "../support/DescriptionText.h"
#include "AircraftFolder.h"
#include "Bevel.h"
#include "Gauge.h"
#include "MainForm.h"
#include "ModalScript.h"
#include "Pictures.h"
#include "welcm.h"

class TestWindows : public QObject {
  Q_OBJECT

  std::unique_ptr<AircraftFolder> folder_;
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<TForm2> form2_;

  QWidget* Window(const QString& name) {
    return name == QLatin1String("Form1") ? static_cast<QWidget*>(form1_.get()) : form2_.get();
  }

  static QString Caption(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return w->windowTitle();
  }

  static QStringList TabChain(QWidget* window) {
    QStringList names;
    QWidget* w = window;
    do {
      w = w->nextInFocusChain();
      if (w != window && w->isEnabled() && w->focusPolicy() & Qt::TabFocus && !w->isHidden() &&
          !w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_")) {
        names << w->objectName();
      }
    } while (w != window);
    return names;
  }

 private slots:
  void initTestCase() {
    const QByteArray config = AircraftFolder::DemoConfig();
    QVERIFY2(!config.isEmpty(), "the demo aircraft's Aircraft.cfg is readable");
    folder_ = std::make_unique<AircraftFolder>(config);
    ModalScript none;
    form1_ = std::make_unique<TForm1>();
    form2_ = std::make_unique<TForm2>(*form1_);
    QVERIFY2(none.Finished(), "the demo aircraft passes the start-up check without a box");
  }
  void cleanupTestCase() {
    form2_.reset();
    form1_.reset();
    folder_.reset();
  }

  void windows_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Form1") << "Form1"
                           << "k38-plov-Install v1.0" << QSize(371, 147) << false;
    QTest::newRow("Form2") << "Form2"
                           << "Welcome to the K-38 Quorvane install program" << QSize(473, 241)
                           << true;
  }
  void windows() {
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QSize, client);
    QFETCH(bool, closeBox);
    QWidget* w = Window(window);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->size(), client);
    QCOMPARE(w->minimumSize(), client);
    QCOMPARE(w->maximumSize(), client);  // fixed size: dragging the frame changes nothing
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY2(flags & Qt::CustomizeWindowHint, "the title bar's buttons are chosen, not defaulted");
    QVERIFY(flags & Qt::WindowTitleHint);
    QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closeBox);
    QVERIFY2(!(flags & Qt::WindowMinimizeButtonHint), "no minimize box");
    QVERIFY2(!(flags & Qt::WindowMaximizeButtonHint), "no maximize box");
    QCOMPARE(w->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(w->font().pixelSize(), 11);
    QVERIFY2(!w->windowIcon().isNull(), "the program's icon is the window's icon");
  }

  void controls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");  // width or height -1: sized by its content
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    auto row = [](const char* w, const char* c, QRect r, const char* caption, bool visible = true) {
      QTest::addRow("%s.%s", w, c) << w << c << r << caption << visible;
    };
    row("Form1", "Button1", {288, 112, 75, 25}, "Install");
    row("Form1", "Panel1", {8, 8, 353, 97}, "");
    row("Form1", "Image23", {16, 16, 33, 33}, "");
    row("Form1", "Label2", {56, 16, -1, -1}, "Press install...");
    row("Form1", "Label1", {56, 32, -1, -1}, "Progress:");
    row("Form1", "Gauge1", {16, 56, 321, 25}, "");
    row("Form1", "Button2", {200, 112, 75, 25}, "Cancel");
    row("Form1", "Memo1", {8, 112, 177, 25}, "", false);
    row("Form2", "Image1", {0, 0, 103, 84}, "");
    row("Form2", "Image2", {120, 16, 32, 32}, "");
    row("Form2", "Memo1", {168, 0, 297, 193}, "");
    row("Form2", "Bevel1", {0, 200, 473, 17}, "");
    row("Form2", "Button1", {392, 216, 75, 25}, "Cancel");
    row("Form2", "Button2", {304, 216, 75, 25}, "&Next >");
  }
  void controls() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    QWidget* w = Window(window)->findChild<QWidget*>(control);
    QVERIFY2(w, "the control exists under its layout name");
    QCOMPARE(w->pos(), place.topLeft());
    if (place.width() >= 0) QCOMPARE(w->size(), place.size());
    QCOMPARE(Caption(w), caption.isEmpty() ? Caption(w) : caption);
    QCOMPARE(!w->isHidden(), visible);
  }

  void panelChildren() {
    for (QWidget* w :
         {static_cast<QWidget*>(form1_->Image23), static_cast<QWidget*>(form1_->Label2),
          static_cast<QWidget*>(form1_->Label1), static_cast<QWidget*>(form1_->Gauge1)}) {
      QCOMPARE(w->parentWidget(), form1_->Panel1);  // places are relative to the panel
    }
    QCOMPARE(form1_->Panel1->frameShape(), QFrame::Panel);
    QCOMPARE(form1_->Panel1->frameShadow(), QFrame::Raised);
    QCOMPARE(form1_->Panel1->lineWidth(), 1);
  }

  void mainWindowAtStart() {
    QVERIFY(form1_->Label2->font().bold());
    QVERIFY2(form1_->Image23->pixmap().isNull(), "Image23 is empty until Next");
    QCOMPARE(form1_->Gauge1->Progress(), 0);
    QVERIFY(form1_->Button1->isEnabled());
    QVERIFY(form1_->Button2->isEnabled());
    QVERIFY2(!form1_->Button1->isDefault() && !form1_->Button2->isDefault(), "no default button");
    QCOMPARE(TabChain(form1_.get()), (QStringList{"Button1", "Button2"}));
  }

  void descriptionText() {
    const std::string text = form1_->DescriptionText();
    QCOMPARE(text.size(), std::size_t{164});
    QCOMPARE(text, k38::test::kDescriptionText);
  }

  void statusLineShowsCoreText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("Installing components...") << "Installing components...";
    QTest::newRow("Windows-1252 value")
        << QByteArray("found \"M\xfcnchen\"") << QString::fromUtf8("found \"München\"");
    QTest::newRow("markup shown as text") << QByteArray("<b>x</b>") << "<b>x</b>";
  }
  void statusLineShowsCoreText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    form1_->SetStatus(bytes.toStdString());
    QCOMPARE(form1_->Label2->text(), shown);
    QCOMPARE(form1_->Label2->textFormat(), Qt::PlainText);
    QCOMPARE(form1_->Label2->size(), form1_->Label2->sizeHint());  // sizes itself to its text
    form1_->SetStatus("Press install...");
  }

  // What the window holds once the events are processed (the offscreen platform's grab reads its
  // backing store) is what a fresh repaint draws: no text is painted at an old width and left so.
  void statusLineWholeOnFirstPaint() {
    TForm1 main;  // no welcome window: showing it opens none
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QScreen* screen = main.windowHandle()->screen();
    for (const char* text : {"Installing components...", "Install finished --> Files extracted: 5",
                             "Install finished --> Files extracted: -1", "Press install..."}) {
      main.SetStatus(text);
      main.SetGaugePosition(100);  // repaints the gauge at once, as the final texts do
      QCoreApplication::processEvents();
      const QRect panel = main.Panel1->geometry();
      const QImage shown = screen->grabWindow(main.winId()).toImage().copy(panel);
      main.Panel1->repaint();
      const QImage fresh = screen->grabWindow(main.winId()).toImage().copy(panel);
      QVERIFY2(!shown.isNull() && shown == fresh, text);
      main.SetGaugePosition(0);
    }
  }

  void welcomeText() {
    const QStringList lines = form2_->Memo1->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 27);
    QCOMPARE(lines.at(0), QString());
    QCOMPARE(lines.at(1), QStringLiteral("Welcome to the K-38 plov install program."));
    QCOMPARE(lines.at(2),
             QStringLiteral("This program will install the plov on your "));  // trailing space kept
    QCOMPARE(lines.at(9),
             QStringLiteral("the install file and the folder \"k38-plov-data\" in the main "));
    QCOMPARE(lines.at(10),
             QStringLiteral("folder of the Tollamar K-38 which includes the \"Aircraft.cfg\" "));
    QCOMPARE(lines.at(15), QStringLiteral("Click Next to continue with the install program."));
    QCOMPARE(lines.at(21), QStringLiteral("If you use this software, you agree to these terms."));
    QVERIFY(lines.at(23).contains(QStringLiteral("2002")));
    QVERIFY2(lines.at(25).startsWith(QStringLiteral("Home Page: ")) &&
                 lines.at(25).contains(QStringLiteral("example.com")),
             "the web address is under the reserved example domain");
    QVERIFY2(lines.at(26).startsWith(QStringLiteral("E-Mail: ")) &&
                 lines.at(26).endsWith(QStringLiteral("@example.com")),
             "the mail address is under the reserved example domain");
  }

  void welcomeLinesWithTheFreeFace() {
    // Debian's fonts-wine has the windows' face; with it these lines fit the 297-pixel text box
    // whole, where a wider fallback leaves "Windows", "copy" or "the main" on a line of its own.
    if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"))) {
      QSKIP("fonts-wine is not installed");
    }
    QPlainTextEdit* memo = form2_->Memo1;
    QCOMPARE(QFontInfo(memo->font()).family(), QStringLiteral("MS Sans Serif"));
    form2_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form2_.get()));
    for (const int line : {6, 9, 10}) {
      const QTextBlock block = memo->document()->findBlockByNumber(line - 1);
      QVERIFY(block.layout() != nullptr);
      QVERIFY2(block.layout()->lineCount() == 1, qPrintable(block.text()));
    }
    form2_->hide();
  }

  void welcomeControls() {
    QPlainTextEdit* memo = form2_->Memo1;
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->frameShape(), QFrame::NoFrame);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->palette().color(QPalette::Base), form2_->palette().color(QPalette::Window));
    QVERIFY2(form2_->Button2->isDefault(), "Next is the window's default button");
    QVERIFY(!form2_->Button1->isDefault());
    QCOMPARE(TabChain(form2_.get()), (QStringList{"Memo1", "Button1", "Button2"}));
    QCOMPARE(form2_->Image1->pixmap().size(), QSize(103, 84));
    QCOMPARE(form2_->Image2->pixmap().size(), QSize(32, 32));
    QCOMPARE(form2_->Image2->pixmap().toImage(), forms::ProgramIcon().toImage());
  }

  void pictures() {
    QCOMPARE(forms::ProgramIcon().size(), QSize(32, 32));
    QCOMPARE(forms::LogoPicture().size(), QSize(103, 84));
    QSet<QRgb> colours;
    const QImage logo = forms::LogoPicture().toImage();
    for (int y = 0; y < logo.height(); ++y)
      for (int x = 0; x < logo.width(); ++x) colours.insert(logo.pixel(x, y));
    QVERIFY2(colours.size() <= 16, "the logo is a 16-colour picture");
  }

  void accessibleNames_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("Install") << "Form1"
                             << "Button1" << QAccessible::Button << "Install";
    QTest::newRow("Cancel") << "Form1"
                            << "Button2" << QAccessible::Button << "Cancel";
    QTest::newRow("status line") << "Form1"
                                 << "Label2" << QAccessible::StaticText << "Press install...";
    QTest::newRow("gauge caption") << "Form1"
                                   << "Label1" << QAccessible::StaticText << "Progress:";
    QTest::newRow("gauge") << "Form1"
                           << "Gauge1" << QAccessible::ProgressBar << "Progress";
    QTest::newRow("welcome Cancel") << "Form2"
                                    << "Button1" << QAccessible::Button << "Cancel";
    QTest::newRow("welcome Next") << "Form2"
                                  << "Button2" << QAccessible::Button << "Next >";
  }
  void accessibleNames() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QWidget* w = Window(window)->findChild<QWidget*>(control);
    QVERIFY(w);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
  }

  void welcomeTextIsReadable() {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(form2_->Memo1);
    QVERIFY(iface);
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY2(text, "the welcome text box offers its text");
    QCOMPARE(text->text(0, text->characterCount()), TForm2::WelcomeText());
  }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
