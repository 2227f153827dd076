// How a run goes: the start-up check's boxes before any window, the welcome window before the
// main window, and what Next, the close box, Cancel and Install leave behind.

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include "AircraftFolder.h"
#include "Gauge.h"
#include "MainForm.h"
#include "ModalScript.h"
#include "Pictures.h"
#include "ProgramState.h"
#include "welcm.h"

namespace {

bool OnScreen(QWidget* w) { return w->windowHandle() != nullptr && w->windowHandle()->isVisible(); }

// What a step saw of the windows while a box or the welcome window was up.
struct Seen {
  QString title;
  QString text;
  bool mainOnScreen = true;
};

ModalScript::Step Record(Seen& seen, TForm1* const& form1, std::function<void(QWidget*)> then) {
  return [&seen, &form1, then](QWidget* w) {
    seen.title = w->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(w)) seen.text = box->text();
    seen.mainOnScreen = form1 != nullptr && OnScreen(form1);
    then(w);
  };
}

enum class Leave { Next, CloseBox, Cancel, EnterOnNext, EnterOnCancel, AltN };

void LeaveWelcome(TForm2* form2, Leave how) {
  switch (how) {
    case Leave::Next:
      QTest::mouseClick(form2->Button2, Qt::LeftButton);
      break;
    case Leave::CloseBox:
      form2->close();
      break;
    case Leave::Cancel:
      QTest::mouseClick(form2->Button1, Qt::LeftButton);
      break;
    case Leave::EnterOnNext:
      form2->Button2->setFocus();
      QTest::keyClick(form2->Button2, Qt::Key_Return);
      break;
    case Leave::EnterOnCancel:
      form2->Button1->setFocus();
      QTest::keyClick(form2->Button1, Qt::Key_Return);
      break;
    case Leave::AltN:
      QTest::keyClick(form2, Qt::Key_N, Qt::AltModifier);
      break;
  }
}

}  // namespace

class TestFlows : public QObject {
  Q_OBJECT

 private slots:
  void leavingTheWelcomeWindow_data() {
    QTest::addColumn<Leave>("how");
    QTest::addColumn<bool>("iconCopied");
    QTest::addColumn<bool>("programEnds");
    QTest::newRow("Next") << Leave::Next << true << false;
    QTest::newRow("Enter on the focused Next") << Leave::EnterOnNext << true << false;
    QTest::newRow("Alt+N") << Leave::AltN << true << false;
    QTest::newRow("close box: like Next without the icon") << Leave::CloseBox << false << false;
    QTest::newRow("Cancel") << Leave::Cancel << false << true;
    QTest::newRow("Enter on the focused Cancel") << Leave::EnterOnCancel << false << true;
  }
  void leavingTheWelcomeWindow() {
    QFETCH(Leave, how);
    QFETCH(bool, iconCopied);
    QFETCH(bool, programEnds);
    const QByteArray config = AircraftFolder::DemoConfig();
    AircraftFolder folder(config);
    ModalScript script;
    TForm1* form1 = nullptr;
    TForm2* form2 = nullptr;
    Seen welcome;
    bool memoFocused = false;
    bool keptByKeys = false;
    QPoint welcomeCentre;
    script.Then(Record(welcome, form1, [&](QWidget*) {
      memoFocused = form2->focusWidget() == form2->Memo1;
      welcomeCentre = form2->geometry().center();
      // The text box keeps Enter, and no button is bound to Escape: neither leaves the window.
      QTest::keyClick(form2->Memo1, Qt::Key_Return);
      QTest::keyClick(form2, Qt::Key_Escape);
      keptByKeys = form2->isVisible();
      LeaveWelcome(form2, how);
    }));
    TForm1 main;
    form1 = &main;
    TForm2 second(main);
    main.SetWelcomeWindow(&second);
    form2 = &second;
    QCOMPARE(k38::VariationSlot, 3);  // the check ran while the main window was created
    QSignalSpy closed(&main, &TForm1::Closed);

    main.show();

    QVERIFY2(script.Finished(), "the welcome window, and no other box, came up");
    QCOMPARE(welcome.title, QStringLiteral("Welcome to the K-38 Quorvane install program"));
    QVERIFY2(!welcome.mainOnScreen, "the main window is not on screen while the welcome is up");
    QVERIFY2(memoFocused, "the welcome text has the focus when the window opens");
    QVERIFY2(keptByKeys, "Enter in the text and Escape leave the welcome window open");
    QVERIFY(!second.isVisible());
    QCOMPARE(!main.Image23->pixmap().isNull(), iconCopied);
    if (iconCopied) {
      QCOMPARE(main.Image23->pixmap().toImage(), second.Image2->pixmap().toImage());
    }
    QCOMPARE(closed.count(), programEnds ? 1 : 0);
    QCOMPARE(main.isHidden(), programEnds);
    QCOMPARE(folder.Read("Aircraft.cfg"), config);  // nothing is written, whichever way
    // Centred as a whole window: the client area may sit off centre by the frame's width.
    constexpr int kFrameSlack = 6;
    const QPoint screenCentre = main.screen()->availableGeometry().center();
    QVERIFY2((welcomeCentre - screenCentre).manhattanLength() <= kFrameSlack,
             "the welcome window is centred on the screen");
    if (!programEnds) {
      QVERIFY2((main.geometry().center() - screenCentre).manhattanLength() <= kFrameSlack,
               "the main window is centred on the screen");
      QCOMPARE(main.Label2->text(), QStringLiteral("Press install..."));
      QCOMPARE(main.Gauge1->PercentDone(), 0);
      QVERIFY(main.Button1->isEnabled());
      QCOMPARE(main.focusWidget(), main.Button1);  // focus on Install when it is on
    }
  }

  void failedCheck_data() {
    QTest::addColumn<bool>("dataFolder");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("status");
    QTest::newRow("no data folder, no Aircraft.cfg")
        << false << QByteArray() << "Error: Cant find Folder : ...\\k38-plov-data !!!"
        << "Error-Cant find Folder: ...\\k38-plov-data !";
    QTest::newRow("no Aircraft.cfg")
        << true << QByteArray() << "Error: Cant find Aircraft.cfg file !!!"
        << "Error-Cant find Aircraft.cfg file!";
    QTest::newRow("another aircraft's file")
        << true
        << QByteArray(
               "[fltsim.0]\r\nsim=M\xfc"
               "ck\r\n")
        << QString::fromUtf8("Error: Wrong Aircraft.cfg file (need \"k38tc\" but found \"Mück\" !)")
        << "Error-Wrong Aircraft.cfg file !!!";
  }
  void failedCheck() {
    QFETCH(bool, dataFolder);
    QFETCH(QByteArray, config);
    QFETCH(QString, message);
    QFETCH(QString, status);
    AircraftFolder folder(config, dataFolder);
    ModalScript script;
    TForm1* form1 = nullptr;
    Seen box, welcome;
    script.Then(Record(box, form1, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }));
    script.Then(Record(welcome, form1, [](QWidget* w) {
      QTest::mouseClick(static_cast<TForm2*>(w)->Button2, Qt::LeftButton);
    }));

    TForm1 main;
    form1 = &main;
    QCOMPARE(script.Handled(), 1);  // the check's message came while the window was created
    TForm2 second(main);
    main.SetWelcomeWindow(&second);
    main.show();

    QVERIFY2(script.Finished(), "the check's message, then the welcome window, nothing else");
    QCOMPARE(box.text, message);
    QVERIFY2(!box.mainOnScreen, "the message comes before any window");
    QCOMPARE(welcome.title, second.windowTitle());
    QVERIFY(OnScreen(&main));
    QCOMPARE(main.Label2->text(), status);
    QVERIFY2(!main.Button1->isEnabled(), "Install is off after a failed check");
    QVERIFY(main.Button2->isEnabled());
    QCOMPARE(main.focusWidget(), main.Button2);  // focus on Cancel when Install is off
  }

  void overwriteQuestionComesFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("slot");
    QTest::newRow("Yes replaces the installed variation") << true << 2;
    QTest::newRow("Escape counts as No") << false << 3;
  }
  void overwriteQuestionComesFirst() {
    QFETCH(bool, yes);
    QFETCH(int, slot);
    AircraftFolder folder(
        "[fltsim.0]\r\nsim=k38tc\r\n[fltsim.1]\r\nui_variation=Polar\r\n"
        "[fltsim.2]\r\nui_variation=K-38 Quorvane\r\n");
    ModalScript script;
    QString title, text;
    script.Then([&](QWidget* w) {
      title = w->windowTitle();
      text = static_cast<QMessageBox*>(w)->text();
      QTest::keyClick(w, yes ? Qt::Key_Y : Qt::Key_Escape, yes ? Qt::AltModifier : Qt::NoModifier);
    });
    TForm1 main;
    QVERIFY(script.Finished());
    QCOMPARE(title, QStringLiteral("Confirm"));
    QCOMPARE(text,
             QStringLiteral("This variation is already installed (K-38 Quorvane)! Overwrite it?"));
    QCOMPARE(k38::VariationSlot, slot);
    QCOMPARE(k38::OverwriteVariation, yes);
    QVERIFY(main.Button1->isEnabled());
  }

  void cancelOnTheMainWindowEndsTheProgram() {
    const QByteArray config = AircraftFolder::DemoConfig();
    AircraftFolder folder(config);
    ModalScript script;
    script.Then(
        [](QWidget* w) { QTest::mouseClick(static_cast<TForm2*>(w)->Button2, Qt::LeftButton); });
    TForm1 main;
    TForm2 second(main);
    main.SetWelcomeWindow(&second);
    main.show();
    QVERIFY(script.Finished());
    QSignalSpy closed(&main, &TForm1::Closed);
    QTest::mouseClick(main.Button2, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(main.isHidden());
    QCOMPARE(folder.Read("Aircraft.cfg"), config);
  }

  void zipHost() {
    AircraftFolder folder(AircraftFolder::DemoConfig());
    TForm1 main;
    k38::ZipHost& host = main;
    ModalScript script;
    QString caption, text;
    script.Then([&](QWidget* w) {
      caption = w->windowTitle();
      text = static_cast<QMessageBox*>(w)->text();
      QTest::keyClick(w, Qt::Key_Escape);
    });
    host.ShowComponentMessage("Archive \xe4 damaged");
    QVERIFY(script.Finished());
    QCOMPARE(caption, QStringLiteral("tst_flows"));
    QCOMPARE(text, QString::fromUtf8("Archive ä damaged"));

    QString prompt;
    script.Then([&](QWidget* w) {
      prompt = w->findChild<QLabel*>()->text();
      QTest::keyClicks(w->focusWidget(), QStringLiteral("pw"));
      QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(host.AskPassword("tex/k38_t.bmp"), std::optional<std::string>("pw"));
    QVERIFY(script.Finished());
    QVERIFY2(prompt.contains(QStringLiteral("tex/k38_t.bmp")), "the prompt names the entry");

    host.SetBusy(true);
    host.SetBusy(true);
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    host.SetBusy(false);
    QVERIFY2(QApplication::overrideCursor() == nullptr, "busy is a state, not a counter");

    bool delivered = false;
    QMetaObject::invokeMethod(
        &main, [&] { delivered = true; }, Qt::QueuedConnection);
    host.ProcessPendingInput();
    QVERIFY2(delivered, "pending events are let through");
  }
};

QTEST_MAIN(TestFlows)
#include "tst_flows.moc"
