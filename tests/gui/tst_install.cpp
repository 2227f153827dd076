// Install on the real window: the whole sequence with the real component and unzip library, the
// final box, the general error handler on a refused write, and Cancel pressed while unpacking
// and while Install waits for another program's lock.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "AircraftFolder.h"
#include "Gauge.h"
#include "MainForm.h"
#include "ModalScript.h"
#include "SeenBox.h"

namespace {

// The demo aircraft with the data folder a publisher ships: the unzip library and the archive.
struct ShippedFolder : AircraftFolder {
  ShippedFolder() : AircraftFolder(DemoConfig()) {
    QFile::copy(QStringLiteral(K38_UNZDLL_PATH), Path("k38-plov-data/UNZDLL.DLL"));
    QFile::copy(QStringLiteral(K38_LIVERY_ARCHIVE), Path("k38-plov-data/k38-plov_files.zip"));
  }
};

const QStringList kLivery = {"k38_t.bmp", "k38_tail_t.bmp", "k38_wing_t.bmp", "readme.txt"};

// Presses Install in the running event loop, as in the program, and Cancel `delay` ms into the
// running handler, right after `beforeCancel` looked at the window; returns once the loop has
// ended (0) or the watchdog gave up (1). `statusWhenInstallReturned` is the status line as
// Install's handler left it.
int InstallThenCancel(TForm1& main, int delay, int watchdogMs,
                      const std::function<void()>& beforeCancel,
                      QString& statusWhenInstallReturned) {
  QObject::connect(&main, &TForm1::Closed, qApp, &QCoreApplication::quit);
  QTimer::singleShot(0, &main, [&] {
    QTimer::singleShot(delay, &main, [&] {
      beforeCancel();
      QTest::mouseClick(main.Button2, Qt::LeftButton);
    });
    QTest::mouseClick(main.Button1, Qt::LeftButton);
    statusWhenInstallReturned = main.Label2->text();
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
  watchdog.start(watchdogMs);
  return QCoreApplication::exec();
}

// Another process that takes the writers' lock of "Aircraft.cfg" and keeps it until it is
// killed, as `flock .Aircraft.cfg.lock sleep 60` does.
class LockHolder {
 public:
  explicit LockHolder(const QString& lockFile) {
    const QByteArray path = QFile::encodeName(lockFile);
    int ready[2] = {-1, -1};
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      [[maybe_unused]] const ssize_t sent = ::write(ready[1], "h", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    holding_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~LockHolder() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool Holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

// The real window, counting the times its wait was ended by it.
class WaitingForm : public TForm1 {
 public:
  bool ProcessInputWhileWaiting() override {
    ++waits;
    const bool goOn = TForm1::ProcessInputWhileWaiting();
    if (!goOn) ++waitsEnded;
    return goOn;
  }
  int waits = 0;
  int waitsEnded = 0;
};

QStringList Files(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

class TestInstall : public QObject {
  Q_OBJECT

 private slots:
  void installReportsTheFilesUnpacked() {
    ShippedFolder folder;
    const QByteArray before = folder.Read("Aircraft.cfg");
    ModalScript script;
    SeenBox seen;
    script.Then([&](QWidget* w) {
      QVERIFY(seen.Record(w));
      QTest::keyClick(w, Qt::Key_Return);
    });
    TForm1 main;
    main.show();

    QTest::mouseClick(main.Button1, Qt::LeftButton);

    QVERIFY2(script.Finished(), "one box: the final message");
    QCOMPARE(seen.text, QStringLiteral("Install finished --> Files extracted: 4"));
    QCOMPARE(seen.title, QStringLiteral("tst_install"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(main.Label2->text(), seen.text);
    QCOMPARE(main.Gauge1->PercentDone(), 100);
    QVERIFY2(!main.Button1->isEnabled(), "Install stays off");
    QVERIFY(main.Button2->isEnabled());
    QCOMPARE(Files(folder.Path("texture.3")), kLivery);
    const QByteArray after = folder.Read("Aircraft.cfg");
    QVERIFY2(after.startsWith(before), "the new section comes after every byte of the old file");
    QVERIFY(after.contains("[fltsim.3]\r\ntitle=Tollamar K-38 Quorvane\r\n"));
  }

  void refusedWriteShowsTheErrorBoxAndUnpacksNothing() {
    ShippedFolder folder;
    QVERIFY(::chmod(qPrintable(folder.Path("Aircraft.cfg")), 0444) == 0);
    const QByteArray before = folder.Read("Aircraft.cfg");
    ModalScript script;
    SeenBox seen;
    script.Then([&](QWidget* w) {
      QVERIFY(seen.Record(w));
      QTest::keyClick(w, Qt::Key_Return);
    });
    TForm1 main;
    main.show();

    QTest::mouseClick(main.Button1, Qt::LeftButton);

    QVERIFY2(script.Finished(), "the error box and nothing else");
    QCOMPARE(seen.text, QStringLiteral("Unable to write to ./Aircraft.cfg."));
    QCOMPARE(seen.title, QStringLiteral("tst_install"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(main.Label2->text(), QStringLiteral("Installing components..."));
    QCOMPARE(main.Gauge1->PercentDone(), 0);
    QVERIFY(!main.Button1->isEnabled());
    QVERIFY(main.Button2->isEnabled());
    QVERIFY2(!QFile::exists(folder.Path("texture.3")), "nothing is unpacked");
    QCOMPARE(folder.Read("Aircraft.cfg"), before);
  }

  // In the running event loop, as in the program: Cancel is pressed at the first moment the
  // component lets input through, the unpacking goes on to its end, the final box does not
  // wait for anyone, and the loop ends once the handler has returned.
  void cancelWhileUnpackingEndsTheProgramAfterTheSequence() {
    ShippedFolder folder;
    ModalScript script;  // no step: any box that waits is a fault
    TForm1 main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QSignalSpy closed(&main, &TForm1::Closed);

    bool cancelPressedDuringInstall = false;
    QString statusWhenInstallReturned;
    QCOMPARE(InstallThenCancel(
                 main, 0, 20000, [&] { cancelPressedDuringInstall = !main.Button1->isEnabled(); },
                 statusWhenInstallReturned),
             0);

    QVERIFY2(cancelPressedDuringInstall, "Cancel came while the sequence was running");
    QCOMPARE(closed.count(), 1);
    QVERIFY(main.isHidden());
    QVERIFY2(script.Finished(), "the final box closed at once, without waiting");
    QCOMPARE(statusWhenInstallReturned, QStringLiteral("Install finished --> Files extracted: 4"));
    QCOMPARE(Files(folder.Path("texture.3")), kLivery);
  }

  // Another program keeps the lock of "Aircraft.cfg": Install waits for it, and the window
  // answers meanwhile; Cancel ends the wait at once (the write is refused, its box does not wait
  // for anyone) and the loop ends once the handler has returned. Nothing is written or unpacked.
  void cancelWhileInstallWaitsForTheLockEndsTheProgram() {
    ShippedFolder folder;
    const QByteArray before = folder.Read("Aircraft.cfg");
    LockHolder holder(folder.Path(".Aircraft.cfg.lock"));
    QVERIFY2(holder.Holding(), "another process holds the lock");
    ModalScript script;  // no step: any box that waits is a fault
    WaitingForm main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    bool cancelPressedWhileWaiting = false;
    QString statusWhenInstallReturned;
    QCOMPARE(InstallThenCancel(
                 main, 100, 30000,
                 [&] {
                   // Only the wait for the lock lets input through before anything is written.
                   cancelPressedWhileWaiting =
                       main.waits > 0 && main.Gauge1->Progress() == 0 && !main.Button1->isEnabled();
                 },
                 statusWhenInstallReturned),
             0);

    QVERIFY2(cancelPressedWhileWaiting, "Cancel came while Install waited for the lock");
    QCOMPARE(main.waitsEnded, 1);
    QVERIFY(main.isHidden());
    QVERIFY2(script.Finished(), "the refusal's box closed at once, without waiting");
    QCOMPARE(statusWhenInstallReturned, QStringLiteral("Installing components..."));
    QCOMPARE(folder.Read("Aircraft.cfg"), before);
    QVERIFY2(!QFile::exists(folder.Path("texture.3")), "nothing is unpacked");
  }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
