// Unpacks one archive with TZipMaster and the unzip library, without windows, and reports the
// wall time, the longest gap between two callbacks and the peak memory above the idle process.
//
//   zip_extract_bench ARCHIVE DESTINATION UNZDLL_FOLDER

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "TZipMaster.h"

namespace {

using Clock = std::chrono::steady_clock;

/// A desktop that answers nothing and times every "let pending input through".
class BenchHost : public k38::ZipHost {
 public:
  void ShowComponentMessage(const std::string& text) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
  }
  std::optional<std::string> AskPassword(const std::string&) override { return std::nullopt; }
  void SetBusy(bool) override {}
  void ProcessPendingInput() override { Tick(); }

  void Tick() {
    const auto now = Clock::now();
    if (last_ != Clock::time_point{}) {
      const double gap = std::chrono::duration<double, std::milli>(now - last_).count();
      if (gap > maxGapMs) maxGapMs = gap;
    }
    last_ = now;
    ++callbacks;
  }

  double maxGapMs = 0;
  long callbacks = 0;

 private:
  Clock::time_point last_{};
};

/// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

/// From here on VmHWM measures the peak anew.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ARCHIVE DESTINATION UNZDLL_FOLDER\n", argv[0]);
    return 2;
  }
  BenchHost host;
  k38::TZipMaster zm(host);
  zm.SetDLLDirectory(argv[3]);
  if (!zm.Load_Unz_Dll()) return 1;
  const long idle = StatusKiB("VmRSS");
  ResetPeak();

  const auto start = Clock::now();
  zm.SetZipFileName(argv[1]);
  zm.FSpecArgs().push_back("*.*");
  zm.SetExtrBaseDir(argv[2]);
  zm.ExtrOptions().Include(k38::ExtrOverWrite);
  host.Tick();  // the run's start counts as a callback: the first gap is measured from here
  const int n = zm.Extract();
  host.Tick();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  const long peak = StatusKiB("VmHWM");
  std::printf(
      "files=%d seconds=%.3f callbacks=%ld max_gap_ms=%.2f idle_rss_kib=%ld "
      "peak_rss_kib=%ld above_idle_kib=%ld\n",
      n, seconds, host.callbacks, host.maxGapMs, idle, peak, peak - idle);
  return zm.HadErrors() ? 1 : 0;
}
