// Peak memory of the start-up check on an "Aircraft.cfg" made of blank lines, the shape that
// costs the line table most: 60 MiB of one-byte lines, then 1 GiB, which must be refused by its
// size before anything is allocated for it. Goal: the check's peak memory grows by no more than
// twice the file (its bytes once, plus a line table no larger than the file). Exits 1 when the
// goal is missed or the 1 GiB file is not refused.

#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "IniFileCache.h"
#include "MainWindowOps.h"
#include "ProgramState.h"
#include "StartupCheck.h"

namespace {

namespace fs = std::filesystem;

class RecordingWindow : public k38::MainWindowOps {
 public:
  std::string status;
  void ShowMessage(const std::string&) override {}
  k38::Answer Ask(const std::string&) override { return k38::Answer::No; }
  void SetStatus(const std::string& text) override { status = text; }
  int GaugePosition() const override { return 0; }
  void SetGaugePosition(int) override {}
  void SetInstallEnabled(bool) override {}
  void EnableCancel() override {}
  std::string DescriptionText() const override { return {}; }
  bool ProcessInputWhileWaiting() override { return true; }
};

long PeakRssKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void WriteBlankLineFile(const fs::path& path, std::uintmax_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[fltsim.0]\nsim=k38tc\n";
  const std::string chunk(1 << 20, '\n');
  for (std::uintmax_t written = 0; written < bytes; written += chunk.size()) out << chunk;
}

struct Run {
  std::uintmax_t fileBytes;
  long peakGrowthKiB;
  double ms;
  std::string status;
  int slot;
};

Run Measure(const fs::path& folder, std::uintmax_t bytes) {
  fs::create_directories(folder / "k38-plov-data");
  WriteBlankLineFile(folder / "Aircraft.cfg", bytes);
  fs::current_path(folder);
  // Let the file settle past the racy window, as an aircraft's file has long before an install;
  // within it every access would read the file a second time to compare.
  std::this_thread::sleep_for(k38::ini::kCoarseRacyWindow + std::chrono::milliseconds(200));
  k38::ini::ForgetCachedFiles();
  RecordingWindow window;
  const long before = PeakRssKiB();
  const auto start = std::chrono::steady_clock::now();
  k38::RunStartupCheck(window);
  const auto stop = std::chrono::steady_clock::now();
  const Run run{fs::file_size("Aircraft.cfg"), PeakRssKiB() - before,
                std::chrono::duration<double, std::milli>(stop - start).count(), window.status,
                k38::VariationSlot};
  k38::ini::ForgetCachedFiles();
  fs::remove("Aircraft.cfg");
  return run;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "k38-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path root = pattern;
  const fs::path previous = fs::current_path();
  const long baseline = PeakRssKiB();
  const Run large = Measure(root / "60mib", std::uintmax_t{60} << 20);
  const Run huge = Measure(root / "1gib", std::uintmax_t{1} << 30);
  fs::current_path(previous);
  fs::remove_all(root);

  std::printf("peak RSS of the process before the runs: %ld KiB\n", baseline);
  for (const auto& [label, run] : {std::pair{"60 MiB", large}, std::pair{"1 GiB", huge}}) {
    std::printf(
        "%-7s %11ju bytes: peak RSS +%ld KiB (%.2f x the file), %.1f ms, slot %d, status "
        "\"%s\"\n",
        label, run.fileBytes, run.peakGrowthKiB,
        static_cast<double>(run.peakGrowthKiB) * 1024.0 / static_cast<double>(run.fileBytes),
        run.ms, run.slot, run.status.c_str());
  }
  const bool small = static_cast<double>(large.peakGrowthKiB) * 1024.0 <=
                     2.0 * static_cast<double>(large.fileBytes);
  const bool refused =
      huge.status == "Aircraft.cfg is too large" && huge.slot == 0 && huge.peakGrowthKiB < 1024;
  std::printf("60 MiB within twice the file: %s\n", small ? "met" : "MISSED");
  std::printf("1 GiB refused before allocating: %s\n", refused ? "met" : "MISSED");
  return small && refused ? 0 : 1;
}
