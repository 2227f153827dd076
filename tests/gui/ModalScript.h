#pragma once
// Answers the modal windows that the code under test opens with exec(), one scripted step per
// window, in order. Each step sees the window while it is up and must close it. A test runs the
// code, then checks Finished(): a box that never came, or one too many, is a fault.

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <deque>
#include <functional>

class ModalScript : public QObject {
 public:
  using Step = std::function<void(QWidget*)>;

  ModalScript() {
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    poll_.start(5);
  }

  void Then(Step step) { steps_.push_back(std::move(step)); }

  // Every step has run and no unexpected window came up.
  bool Finished() const { return steps_.empty() && unexpected_ == 0; }
  int Unexpected() const { return unexpected_; }
  int Handled() const { return handled_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!current_.isNull() && modal == current_) {
      // The step left it open for now; wait until it is gone, but never hang the test on a step
      // that failed before it could close its window.
      if (shown_.elapsed() > kStuckMs) {
        ++unexpected_;
        current_->close();
      }
      return;
    }
    current_ = nullptr;
    if (modal == nullptr || !modal->isVisible()) {
      return;
    }
    current_ = modal;
    shown_.start();
    if (steps_.empty()) {
      ++unexpected_;
      modal->close();
      return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    ++handled_;
    // Keys go to the active window (mnemonics need it); make the box that, as a user's click would.
    modal->activateWindow();
    if (!QTest::qWaitForWindowActive(modal, 1000)) {
      qWarning("ModalScript: %s did not become active", qPrintable(modal->windowTitle()));
    }
    step(modal);
  }

  static constexpr int kStuckMs = 5000;
  QTimer poll_;
  QElapsedTimer shown_;
  std::deque<Step> steps_;
  QPointer<QWidget> current_;
  int unexpected_ = 0;
  int handled_ = 0;
};
