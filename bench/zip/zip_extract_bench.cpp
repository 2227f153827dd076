// Unpacks one archive with TZipMaster and the unzip library, without windows, and reports the
// wall time, the longest gap between two callbacks and the peak memory above the idle process.
//
//   zip_extract_bench [--workers N] ARCHIVE DESTINATION UNZDLL_FOLDER
//
// With --workers the library's inside, linked in, runs with N workers (a seam the library's entry
// points do not offer), called as the component calls it; without, the component loads the built
// library, which takes the machine's count.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Extractor.h"
#include "TZipMaster.h"
#include "UnzDll.h"
#include "WorkerCount.h"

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

/// The run as the component starts it (every entry, replacing), with `host` as its callback.
int RunLibraryInside(const char* archive, const char* destination, BenchHost& host) {
  const char* patterns[] = {"*.*"};
  UnzExecRecord r{};
  r.size = sizeof r;
  r.version = UNZ_RECORD_VERSION;
  r.archivePath = archive;
  r.destination = destination;
  r.patterns = patterns;
  r.patternCount = 1;
  r.options = UNZ_OPT_OVERWRITE;
  r.user = &host;
  r.callback = [](UnzCallbackData*, void* user) -> int32_t {
    static_cast<BenchHost*>(user)->Tick();
    return UNZ_REPLY_CONTINUE;
  };
  return k38::unz::RunExtraction(r);
}

}  // namespace

int main(int argc, char** argv) {
  unsigned workers = 0;
  if (argc == 6 && std::string(argv[1]) == "--workers") {
    workers = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    argv += 2;
    argc -= 2;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s [--workers N] ARCHIVE DESTINATION UNZDLL_FOLDER\n", argv[0]);
    return 2;
  }
  BenchHost host;
  k38::TZipMaster zm(host);
  zm.SetDLLDirectory(argv[3]);
  if (!zm.Load_Unz_Dll()) return 1;
  const long idle = StatusKiB("VmRSS");
  ResetPeak();

  const auto start = Clock::now();
  int n = 0;
  if (workers > 0) {
    k38::unz::SetUnpackWorkersForTesting(workers);
    host.Tick();  // the run's start counts as a callback: the first gap is measured from here
    n = RunLibraryInside(argv[1], argv[2], host);
  } else {
    zm.SetZipFileName(argv[1]);
    zm.FSpecArgs().push_back("*.*");
    zm.SetExtrBaseDir(argv[2]);
    zm.ExtrOptions().Include(k38::ExtrOverWrite);
    host.Tick();
    n = zm.Extract();
  }
  host.Tick();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  const long peak = StatusKiB("VmHWM");
  std::printf(
      "files=%d seconds=%.3f callbacks=%ld max_gap_ms=%.2f idle_rss_kib=%ld "
      "peak_rss_kib=%ld above_idle_kib=%ld\n",
      n, seconds, host.callbacks, host.maxGapMs, idle, peak, peak - idle);
  return workers > 0 ? (n < 0 ? 1 : 0) : (zm.HadErrors() ? 1 : 0);
}
