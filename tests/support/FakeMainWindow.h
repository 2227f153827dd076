#pragma once
// A scripted main window for tests of the toolkit-free logic: Ask answers from a queue, every call
// is recorded in order, and the gauge keeps its position within 0..100 as the real one does.

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "MainWindowOps.h"

namespace k38::test {

class FakeMainWindow : public MainWindowOps {
 public:
  enum class Op {
    ShowMessage,
    Ask,
    SetStatus,
    GaugePosition,
    SetGaugePosition,
    SetInstallEnabled,
    EnableCancel,
    DescriptionText,
    ProcessInputWhileWaiting,
  };

  struct Call {
    Op op;
    std::string text;  ///< ShowMessage, Ask, SetStatus; DescriptionText: the text returned
    int value = 0;     ///< GaugePosition: the position returned; SetGaugePosition: the position
                       ///< asked for; SetInstallEnabled: 0 or 1

    bool operator==(const Call&) const = default;
  };

  /// Answers for the coming questions, in order. A question with none queued answers Cancel and
  /// is counted in unansweredQuestions, so a test can tell it was not expected.
  std::deque<Answer> answers;
  /// Every call, in order; the two getters are recorded too.
  mutable std::vector<Call> calls;
  int unansweredQuestions = 0;

  /// While the logic waits: the wait goes on while this answers true (each call is recorded too,
  /// with its number from 1). Default: for ever, so a wait ends only by its own limit.
  std::function<bool(int call)> keepWaiting = [](int) { return true; };
  int waits = 0;

  std::string status = "Press install...";
  bool installEnabled = true;
  bool cancelEnabled = false;
  int gauge = 0;
  std::string description;

  void ShowMessage(const std::string& text) override {
    calls.push_back({Op::ShowMessage, text, 0});
  }

  Answer Ask(const std::string& text) override {
    calls.push_back({Op::Ask, text, 0});
    if (answers.empty()) {
      ++unansweredQuestions;
      return Answer::Cancel;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  void SetStatus(const std::string& text) override {
    calls.push_back({Op::SetStatus, text, 0});
    status = text;
  }

  int GaugePosition() const override {
    calls.push_back({Op::GaugePosition, {}, gauge});
    return gauge;
  }

  void SetGaugePosition(int position) override {
    calls.push_back({Op::SetGaugePosition, {}, position});
    gauge = std::clamp(position, 0, 100);
  }

  void SetInstallEnabled(bool on) override {
    calls.push_back({Op::SetInstallEnabled, {}, on ? 1 : 0});
    installEnabled = on;
  }

  void EnableCancel() override {
    calls.push_back({Op::EnableCancel, {}, 0});
    cancelEnabled = true;
  }

  std::string DescriptionText() const override {
    calls.push_back({Op::DescriptionText, description, 0});
    return description;
  }

  bool ProcessInputWhileWaiting() override {
    ++waits;
    calls.push_back({Op::ProcessInputWhileWaiting, {}, waits});
    return keepWaiting(waits);
  }

  /// The texts of the recorded calls of one kind, in order.
  std::vector<std::string> Texts(Op op) const {
    std::vector<std::string> texts;
    for (const Call& call : calls) {
      if (call.op == op) texts.push_back(call.text);
    }
    return texts;
  }

  /// The gauge positions asked for, in order.
  std::vector<int> GaugeSteps() const {
    std::vector<int> positions;
    for (const Call& call : calls) {
      if (call.op == Op::SetGaugePosition) positions.push_back(call.value);
    }
    return positions;
  }
};

}  // namespace k38::test
