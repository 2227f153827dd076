// The standard boxes and the general error handler, driven as a user would: keys, clicks and the
// close box.

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <stdexcept>

#include "ApplicationTitle.h"
#include "ErrorHandler.h"
#include "MessageBoxes.h"
#include "ModalScript.h"
#include "SeenBox.h"

namespace {

// The shape of the INI engine's write error: a std::runtime_error subclass.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

QMessageBox* AsBox(QWidget* w) { return qobject_cast<QMessageBox*>(w); }

enum class Act { Enter, Escape, CloseBox, ClickYes, ClickNo, ClickCancel, AltN, AltY };

void Perform(QMessageBox* box, Act act) {
  const QList<QPushButton*> b = ButtonsLeftToRight(box);
  switch (act) {
    case Act::Enter:
      QTest::keyClick(box->focusWidget(), Qt::Key_Return);
      break;
    case Act::Escape:
      QTest::keyClick(box, Qt::Key_Escape);
      break;
    case Act::CloseBox:
      box->close();
      break;
    case Act::ClickYes:
      QTest::mouseClick(b.at(0), Qt::LeftButton);
      break;
    case Act::ClickNo:
      QTest::mouseClick(b.at(1), Qt::LeftButton);
      break;
    case Act::ClickCancel:
      QTest::mouseClick(b.at(2), Qt::LeftButton);
      break;
    case Act::AltN:
      QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
      break;
    case Act::AltY:
      QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier);
      break;
  }
}

}  // namespace

class TestBoxes : public QObject {
  Q_OBJECT

 private slots:
  void messageBox_data() {
    QTest::addColumn<Act>("act");
    QTest::newRow("Enter closes it") << Act::Enter;
    QTest::newRow("Escape closes it") << Act::Escape;
    QTest::newRow("close box closes it") << Act::CloseBox;
  }
  void messageBox() {
    QFETCH(Act, act);
    ModalScript script;
    SeenBox seen;
    seen.icon = QMessageBox::Warning;  // so that "no icon" is shown, not assumed
    script.Then([&](QWidget* w) {
      QVERIFY(seen.Record(w));
      Perform(AsBox(w), act);
    });
    vcl::ShowMessage(QStringLiteral("Error: Cant find Aircraft.cfg file !!!"));
    QVERIFY2(script.Finished(), "exactly one box, closed by the step");
    QCOMPARE(seen.title, vcl::ApplicationTitle());
    QCOMPARE(seen.text, QStringLiteral("Error: Cant find Aircraft.cfg file !!!"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
  }

  void messageTextIsNeverMarkup() {
    // A value read from a file may look like markup; it must be shown as it stands.
    ModalScript script;
    QString shown;
    script.Then([&](QWidget* w) {
      for (QLabel* l : w->findChildren<QLabel*>()) {
        if (l->text().contains(u'<')) {
          shown = l->text();
          QCOMPARE(l->textFormat(), Qt::PlainText);
        }
      }
      w->close();
    });
    vcl::ShowMessage(QStringLiteral("found \"<b>x</b>\" !"));
    QVERIFY(script.Finished());
    QCOMPARE(shown, QStringLiteral("found \"<b>x</b>\" !"));
  }

  void confirmation_data() {
    QTest::addColumn<Act>("act");
    QTest::addColumn<vcl::ConfirmAnswer>("answer");
    QTest::newRow("Enter answers Yes (default, focused)") << Act::Enter << vcl::ConfirmAnswer::Yes;
    QTest::newRow("Escape answers Cancel") << Act::Escape << vcl::ConfirmAnswer::Cancel;
    QTest::newRow("close box answers Cancel") << Act::CloseBox << vcl::ConfirmAnswer::Cancel;
    QTest::newRow("click Yes") << Act::ClickYes << vcl::ConfirmAnswer::Yes;
    QTest::newRow("click No") << Act::ClickNo << vcl::ConfirmAnswer::No;
    QTest::newRow("click Cancel") << Act::ClickCancel << vcl::ConfirmAnswer::Cancel;
    QTest::newRow("Alt+N answers No") << Act::AltN << vcl::ConfirmAnswer::No;
    QTest::newRow("Alt+Y answers Yes") << Act::AltY << vcl::ConfirmAnswer::Yes;
  }
  void confirmation() {
    QFETCH(Act, act);
    QFETCH(vcl::ConfirmAnswer, answer);
    ModalScript script;
    SeenBox seen;
    QString focused;
    bool yesIsDefault = false;
    script.Then([&](QWidget* w) {
      QVERIFY(seen.Record(w));
      QMessageBox* box = AsBox(w);
      const QList<QPushButton*> b = ButtonsLeftToRight(box);
      yesIsDefault = !b.isEmpty() && b.first()->isDefault();
      if (auto* f = qobject_cast<QPushButton*>(box->focusWidget())) focused = f->text();
      Perform(box, act);
    });
    const vcl::ConfirmAnswer got = vcl::AskConfirmation(
        QStringLiteral("This variation is already installed (K-38 Quorvane)! Overwrite it?"));
    QVERIFY(script.Finished());
    QCOMPARE(got, answer);
    QCOMPARE(seen.title, QStringLiteral("Confirm"));
    QCOMPARE(seen.text,
             QStringLiteral("This variation is already installed (K-38 Quorvane)! Overwrite it?"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, (QStringList{"&Yes", "&No", "Cancel"}));
    QVERIFY2(yesIsDefault, "Yes is the default button");
    QCOMPARE(focused, QStringLiteral("&Yes"));
  }

  void errorBoxFromHandler_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("write error gets its full stop") << 0 << "Unable to write to ./Aircraft.cfg.";
    QTest::newRow("text ending in ! stays") << 1 << "Error !";
    QTest::newRow("8-bit what() shown as Windows-1252") << 2 << QString::fromUtf8("Datei ä.");
    QTest::newRow("not a std::exception") << 3 << "An unexpected error occurred.";
  }
  void errorBoxFromHandler() {
    QFETCH(int, kind);
    QFETCH(QString, shown);
    ModalScript script;
    SeenBox seen;
    script.Then([&](QWidget* w) {
      QVERIFY(seen.Record(w));
      QTest::keyClick(w, Qt::Key_Return);
    });
    bool after = false;
    vcl::RunHandler([&] {
      switch (kind) {
        case 0:
          throw WriteError("Unable to write to ./Aircraft.cfg");
        case 1:
          throw std::runtime_error("Error !");
        case 2:
          throw std::runtime_error("Datei \xE4");
        default:
          throw 42;
      }
      after = true;
    });
    QVERIFY2(!after, "the handler stops at the error");
    QVERIFY(script.Finished());
    QCOMPARE(seen.text, shown);
    QCOMPARE(seen.title, vcl::ApplicationTitle());
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
  }

  void handlerWithoutErrorShowsNothing() {
    ModalScript script;
    int runs = 0;
    vcl::RunHandler([&] { ++runs; });
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    QVERIFY2(script.Finished(), "no box without an error");
  }

  void password_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::newRow("OK returns what was typed") << true << QStringLiteral("s3cret word");
    QTest::newRow("OK on an empty entry returns empty text") << true << QString();
    QTest::newRow("Cancel returns nothing") << false << QStringLiteral("typed then cancelled");
  }
  void password() {
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    ModalScript script;
    QString title;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    script.Then([&](QWidget* w) {
      title = w->windowTitle();
      QLineEdit* edit = w->findChild<QLineEdit*>();
      QVERIFY(edit);
      echo = edit->echoMode();
      QTest::keyClicks(edit, typed);
      QTest::keyClick(edit, accept ? Qt::Key_Return : Qt::Key_Escape);
    });
    const std::optional<QString> got = vcl::AskPassword(QStringLiteral("Password for t.bmp"));
    QVERIFY(script.Finished());
    QCOMPARE(title, vcl::ApplicationTitle());
    QCOMPARE(echo, QLineEdit::Password);
    QCOMPARE(got.has_value(), accept);
    if (accept) QCOMPARE(*got, typed);
  }
};

QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
