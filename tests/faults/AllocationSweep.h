#pragma once
// What the allocation sweeps share: a counted run, the faults found, a quick folder to work in,
// and stand-ins for the windows and the desktop whose own allocations are not swept.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FailingAllocation.h"
#include "FakeMainWindow.h"
#include "ZipTestSupport.h"

namespace k38::test {

/// Counts the allocations of one run; stops counting however the run ends.
class CountedRun {
 public:
  explicit CountedRun(std::uint64_t failing) { StartCountingAllocations(failing); }
  ~CountedRun() { Stop(); }
  CountedRun(const CountedRun&) = delete;
  CountedRun& operator=(const CountedRun&) = delete;
  std::uint64_t Stop() {
    if (!stopped_) made_ = StopCountingAllocations();
    stopped_ = true;
    return made_;
  }

 private:
  bool stopped_ = false;
  std::uint64_t made_ = 0;
};

/// The faults found, for one report at the end instead of one per failed allocation.
class Findings {
 public:
  void Add(std::uint64_t n, const std::string& what) {
    if (list_.size() < 20) list_.push_back("allocation " + std::to_string(n) + ": " + what);
    ++count_;
  }
  void ExpectNone() const {
    std::string text;
    for (const std::string& s : list_) text += "\n  " + s;
    EXPECT_EQ(count_, 0u) << "the first of them:" << text;
  }

 private:
  std::vector<std::string> list_;
  std::size_t count_ = 0;
};

/// A folder of the test's own on a tmpfs when it may mount one, so the runs' flushes cost nothing
/// and the sweeps stay short; else a plain folder.
class WorkFolder {
 public:
  explicit WorkFolder(const fs::path& path) : path_(path) {
    fs::create_directory(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64m") == 0;
  }
  ~WorkFolder() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

/// The desktop, whose own allocations are not what is swept.
class UncountedHost : public FakeZipHost {
 public:
  void ShowComponentMessage(const std::string& text) override {
    const UncountedAllocations uncounted;
    FakeZipHost::ShowComponentMessage(text);
  }
  std::optional<std::string> AskPassword(const std::string& entry) override {
    const UncountedAllocations uncounted;
    return FakeZipHost::AskPassword(entry);
  }
  void SetBusy(bool busy) override {
    const UncountedAllocations uncounted;
    FakeZipHost::SetBusy(busy);
  }
  void ProcessPendingInput() override {
    const UncountedAllocations uncounted;
    FakeZipHost::ProcessPendingInput();
  }
};

/// The main window, likewise.
class UncountedWindow : public FakeMainWindow {
 public:
  void ShowMessage(const std::string& text) override {
    const UncountedAllocations uncounted;
    FakeMainWindow::ShowMessage(text);
  }
  Answer Ask(const std::string& text) override {
    const UncountedAllocations uncounted;
    return FakeMainWindow::Ask(text);
  }
  void SetStatus(const std::string& text) override {
    const UncountedAllocations uncounted;
    FakeMainWindow::SetStatus(text);
  }
  int GaugePosition() const override {
    const UncountedAllocations uncounted;
    return FakeMainWindow::GaugePosition();
  }
  void SetGaugePosition(int position) override {
    const UncountedAllocations uncounted;
    FakeMainWindow::SetGaugePosition(position);
    if (onGauge) onGauge();
  }
  void SetInstallEnabled(bool enabled) override {
    const UncountedAllocations uncounted;
    FakeMainWindow::SetInstallEnabled(enabled);
  }
  void EnableCancel() override {
    const UncountedAllocations uncounted;
    FakeMainWindow::EnableCancel();
  }
  std::string DescriptionText() const override {
    const UncountedAllocations uncounted;
    return FakeMainWindow::DescriptionText();
  }
  std::function<void()> onGauge;  ///< after each gauge step (the entry writer: after each write)
  bool Showed(const std::string& text) const {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const Call& c) { return c.op == Op::ShowMessage && c.text == text; });
  }
};

//// A few more than the dry run counted: a run on workers makes a few more or fewer each time,
// and a failure past the end of a run must leave it whole.
inline std::uint64_t SweepEnd(std::uint64_t counted) { return counted + counted / 10 + 10; }

}  // namespace k38::test
