// The text rules of the class-library layer: the application's title, the error handler's final
// full stop, and how the logic's 8-bit texts are shown.

#include <QtTest>
#include <string>

#include "ApplicationTitle.h"
#include "CoreText.h"
#include "ErrorHandler.h"

class TestTexts : public QObject {
  Q_OBJECT

 private slots:
  void titleFromProgramPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain name") << "k38-plov-install"
                                << "k38-plov-install";
    QTest::newRow("folder dropped") << "/usr/bin/k38-plov-install"
                                    << "k38-plov-install";
    QTest::newRow("relative folder") << "./k38-plov-install"
                                     << "k38-plov-install";
    QTest::newRow("cut at the first full stop") << "Setup.v2.exe"
                                                << "Setup";
    QTest::newRow("upper case lowered after the first") << "/opt/SETUP.EXE"
                                                        << "Setup";
    QTest::newRow("first letter kept as it is") << "project1.exe"
                                                << "project1";
    QTest::newRow("mixed case") << "K38PlovInstall"
                                << "K38plovinstall";
    QTest::newRow("full stop in a folder only") << "/opt/k38.d/INSTALL"
                                                << "Install";
    QTest::newRow("leading full stop") << ".hidden"
                                       << "";
    QTest::newRow("one letter") << "X"
                                << "X";
    QTest::newRow("non-ASCII letters")
        << QString::fromUtf8("ÉCOLE.bin") << QString::fromUtf8("École");
  }
  void titleFromProgramPath() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(vcl::TitleFromProgramPath(path), title);
  }

  void titleOfThisProgram() { QCOMPARE(vcl::ApplicationTitle(), QStringLiteral("tst_texts")); }

  void finalFullStop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Unable to write to ./Aircraft.cfg"
                            << "Unable to write to ./Aircraft.cfg.";
    QTest::newRow("digit") << "Error 5"
                           << "Error 5.";
    QTest::newRow("full stop kept single") << "Done."
                                           << "Done.";
    QTest::newRow("exclamation mark") << "Cant find it !!!"
                                      << "Cant find it !!!";
    QTest::newRow("closing bracket") << "(need k38tc)"
                                     << "(need k38tc)";
    QTest::newRow("slash comes after the full stop") << "in ./"
                                                     << "in ./.";
    QTest::newRow("comma comes before it") << "a,"
                                           << "a,";
    QTest::newRow("hyphen comes before it") << "a-"
                                            << "a-";
    QTest::newRow("space") << "trailing "
                           << "trailing ";
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("non-ASCII letter")
        << QString::fromUtf8("Fehler: ä") << QString::fromUtf8("Fehler: ä.");
  }
  void finalFullStop() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(vcl::WithFinalFullStop(text), shown);
  }

  void coreText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("Error-Wrong Aircraft.cfg file !!!")
                           << "Error-Wrong Aircraft.cfg file !!!";
    QTest::newRow("valid UTF-8") << QByteArray("Fl\xC3\xBCgel") << QString::fromUtf8("Flügel");
    QTest::newRow("Latin-1 byte") << QByteArray("Fl\xFCgel") << QString::fromUtf8("Flügel");
    QTest::newRow("Windows-1252 euro and quotes")
        << QByteArray("\x80 \x93q\x94") << QString::fromUtf8("€ “q”");
    QTest::newRow("byte undefined in Windows-1252")
        << QByteArray("a\x81z") << QString::fromUtf16(u"a\u0081z");
    QTest::newRow("truncated UTF-8 sequence") << QByteArray("caf\xC3") << QString::fromUtf8("cafÃ");
    QTest::newRow("overlong UTF-8 is not UTF-8")
        << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯");
    QTest::newRow("embedded NUL kept")
        << QByteArray("a\0b", 3) << QString(QChar(u'a')) + QChar(0) + u'b';
    QTest::newRow("leading BOM kept")
        << QByteArray("\xEF\xBB\xBFx") << QString(QChar(0xFEFF)) + u'x';
    QTest::newRow("empty") << QByteArray() << QString();
  }
  void coreText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(vcl::FromCoreText(bytes.toStdString()), shown);
  }

  void coreTextRoundTripsAsUtf8() {
    const std::string text = "K-38 Quorvane \xC3\xA9";
    QCOMPARE(vcl::ToCoreText(vcl::FromCoreText(text)), text);
  }
};

QTEST_MAIN(TestTexts)
#include "tst_texts.moc"
