// Times the whole start-up check on generated "Aircraft.cfg" files with 100 and 1,000 variation
// sections. Goals: under 20 ms for 1,000 sections, and a 1000/100 time ratio no worse than their
// file-size ratio plus 50 %. Exits 1 when a goal is missed.
//
// Three cases per file:
// - cold: the kept copy is dropped before each run, as at program start;
// - warm: the copy from the run before is reused;
// - just changed: the file was rewritten within the racy window, so every access re-reads it
//   and compares its bytes before trusting the copy.

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "IniFileCache.h"
#include "MainWindowOps.h"
#include "ProgramState.h"
#include "StartupCheck.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class QuietWindow : public k38::MainWindowOps {
 public:
  int messages = 0;
  void ShowMessage(const std::string&) override { ++messages; }
  k38::Answer Ask(const std::string&) override { return k38::Answer::No; }
  void SetStatus(const std::string&) override {}
  int GaugePosition() const override { return 0; }
  void SetGaugePosition(int) override {}
  void SetInstallEnabled(bool) override {}
  void EnableCancel() override {}
  std::string DescriptionText() const override { return {}; }
  bool ProcessInputWhileWaiting() override { return true; }
};

// A file in the style of a real one: a flight-model part, then the liveries, CR LF throughout.
std::string GenerateFile(int variations) {
  std::string text = "// generated for the start-up check benchmark\r\n\r\n";
  for (int n = 0; n < variations; ++n) {
    const std::string i = std::to_string(n);
    text += "[fltsim." + i + "]\r\n";
    text += "title=Livery " + i + "\r\n";
    text += std::string("sim=") + (n == 0 ? "k38tc" : "other_sim") + "\r\n";
    text += "model=\r\npanel=\r\nsound=\r\ntexture=" + i + "\r\n";
    text += "kb_checklists=\r\nkb_reference=\r\n";
    text +=
        "atc_id=D-" + i + "\r\natc_airline=Airline " + i + "\r\natc_flight_number=" + i + "\r\n";
    text += "ui_manufacturer=Maker\r\nui_type=Type\r\nui_variation=\"Livery " + i + "\"\r\n";
    text += "description=A livery for the benchmark.\\nNumber " + i +
            " of many, with a line about as long as real ones are, give or take a word.\r\n";
    text += "atc_heavy=0\r\n\r\n";
  }
  text += "[General]\r\natc_type=TYPE\r\natc_model=MODEL\r\n";
  return text;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Figures {
  std::uintmax_t bytes = 0;
  double coldMs = 0;
  double coldMinMs = 0;
  double warmMs = 0;
  double changedMs = 0;
};

double TimeRunMs(int expectedSlot) {
  QuietWindow window;
  const auto start = Clock::now();
  k38::RunStartupCheck(window);
  const auto stop = Clock::now();
  if (window.messages != 0 || k38::VariationSlot != expectedSlot) {
    std::fprintf(stderr, "the check did not run through: slot %d\n", k38::VariationSlot);
    std::exit(2);
  }
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

Figures Measure(const fs::path& folder, int variations, int runs) {
  fs::create_directories(folder / "k38-plov-data");
  const std::string bytes = GenerateFile(variations);
  WriteFile(folder / "Aircraft.cfg", bytes);
  fs::current_path(folder);

  // Let the file settle past the racy window, as an aircraft's file has long before an install.
  struct stat st {};
  ::stat("Aircraft.cfg", &st);
  std::this_thread::sleep_for(st.st_ctim.tv_nsec != 0
                                  ? k38::ini::kFineRacyWindow * 2
                                  : k38::ini::kCoarseRacyWindow + std::chrono::milliseconds(200));

  Figures figures;
  figures.bytes = bytes.size();
  std::vector<double> cold, warm, changed;
  for (int r = 0; r < runs; ++r) {
    k38::ini::ForgetCachedFiles();
    cold.push_back(TimeRunMs(variations));
  }
  for (int r = 0; r < runs; ++r) warm.push_back(TimeRunMs(variations));
  for (int r = 0; r < std::max(3, runs / 5); ++r) {
    WriteFile("Aircraft.cfg", bytes);
    k38::ini::ForgetCachedFiles();
    changed.push_back(TimeRunMs(variations));
  }
  figures.coldMs = Median(cold);
  figures.coldMinMs = *std::min_element(cold.begin(), cold.end());
  figures.warmMs = Median(warm);
  figures.changedMs = Median(changed);
  return figures;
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

  const Figures small = Measure(root / "100", 100, 51);
  const Figures large = Measure(root / "1000", 1000, 21);
  fs::current_path(previous);
  fs::remove_all(root);

  std::printf("%-8s %10s %12s %12s %12s %14s\n", "sections", "bytes", "cold ms", "cold min ms",
              "warm ms", "just changed");
  for (const auto& [label, f] : {std::pair{"100", small}, std::pair{"1000", large}}) {
    std::printf("%-8s %10ju %12.3f %12.3f %12.3f %14.3f\n", label, f.bytes, f.coldMs, f.coldMinMs,
                f.warmMs, f.changedMs);
  }
  const double timeRatio = large.coldMs / small.coldMs;
  const double sizeRatio = static_cast<double>(large.bytes) / static_cast<double>(small.bytes);
  const bool fastEnough = large.coldMs < 20.0;
  const bool linear = timeRatio <= sizeRatio * 1.5;
  std::printf("1000 sections, cold: %.3f ms (goal < 20 ms): %s\n", large.coldMs,
              fastEnough ? "met" : "MISSED");
  std::printf("time ratio 1000/100: %.2f; size ratio %.2f, limit %.2f: %s\n", timeRatio, sizeRatio,
              sizeRatio * 1.5, linear ? "met" : "MISSED");
  return fastEnough && linear ? 0 : 1;
}
