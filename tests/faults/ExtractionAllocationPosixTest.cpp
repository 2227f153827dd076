// One whole extraction through the component, with every allocation of the run failing in turn
// (AllocationSweep.h), on the caller's thread alone and on four workers, with an encrypted entry
// that the caller's thread unpacks while the workers run: whichever allocation fails, the run
// ends with its failure told, and every file left under an entry's name holds that entry's
// bytes, none of them a partial file or one of our temporary files.

#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "AllocationSweep.h"
#include "ExtractFixture.h"
#include "ScratchFolder.h"
#include "SeamLibrary.h"
#include "TZipMaster.h"

namespace k38::test {
namespace {

constexpr const char* kPassword = "k38";

class ExtractionSweep : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    // The encrypted entry sits between the others, so the caller's thread unpacks it while the
    // workers are busy; same-named entries go to one worker, the later replacing the earlier.
    const std::vector<FixtureEntry> first{{"k38_t.bmp", RandomBytes(150000, 1), true},
                                          {"k38_l.bmp", "left wing", false},
                                          {"tex/k38_r.bmp", std::string(70000, 'r'), true},
                                          {"same.txt", "the earlier", false}};
    const std::vector<FixtureEntry> secret{{"k38_s.bmp", RandomBytes(5000, 2), true}};
    const std::vector<FixtureEntry> last{{"texture.cfg", "[fltsim]\r\nfallback.1=..\r\n", true},
                                         {"same.txt", "the later replaces the earlier", true},
                                         {"k38_n.bmp", RandomBytes(3000, 3), false}};
    WriteFile(work.path() / "livery.zip",
              JoinZips({MakeZip(first), MakeEncryptedZip(secret, kPassword, "traditional"),
                        MakeZip(last)}));
    for (const auto* part : {&first, &secret, &last}) {
      for (const FixtureEntry& e : *part) {
        const std::string name = fs::path(e.name).filename().string();
        livery[name] = e.data;
        whole[name].insert(e.data);
      }
    }
    fs::create_directory(work.path() / "data");
    fs::copy_file(SeamUnzDll(), work.path() / "data" / "UNZDLL.DLL");
    workers.emplace(work.path() / "data" / "UNZDLL.DLL", GetParam());
  }

  // One extraction with allocation `n` failing (0: none); returns how many were made.
  std::uint64_t Run(std::uint64_t n) {
    fs::remove_all(dest);
    fs::create_directory(dest);
    UncountedHost host;
    host.defaultPassword = kPassword;
    TZipMaster zm(host);
    zm.SetZipFileName((work.path() / "livery.zip").string());
    zm.SetDLLDirectory((work.path() / "data").string() + "/");
    if (!zm.Load_Unz_Dll()) {
      findings.Add(n, "the library does not load");
      return 0;
    }
    zm.FSpecArgs().push_back("*.*");
    zm.SetExtrBaseDir(dest.string());
    zm.ExtrOptions().Include(ExtrOverWrite);
    bool escaped = false;
    CountedRun counted(n);
    try {
      zm.Extract();
    } catch (const std::bad_alloc&) {
      escaped = true;  // the component's own allocation: the error goes on to the error box
    }
    const std::uint64_t made = counted.Stop();
    Judge(n, zm, host, escaped);
    return made;
  }

  void Judge(std::uint64_t n, const TZipMaster& zm, const UncountedHost& host, bool escaped) {
    std::size_t done = 0;  // files as the whole run leaves them
    for (const auto& e : fs::directory_iterator(dest)) {
      const std::string name = e.path().filename().string();
      const auto it = livery.find(name);
      const std::string bytes = ReadFile(e.path());
      if (it == livery.end()) {
        findings.Add(n, "a file of a name of no entry is left: " + name);
      } else if (whole.at(name).count(bytes) == 0) {
        findings.Add(n, "a named file holds none of its entries' bytes: " + name);
      } else if (bytes == it->second) {
        ++done;
      }
    }
    // Entries that land on one file count once.
    const bool complete =
        done == livery.size() && zm.SuccessCnt() == static_cast<int>(livery.size());
    if (escaped) {
      ++outcomes["the component's allocation failed (the error goes on to the error box)"];
    } else if (zm.HadErrors()) {
      if (host.shown.empty()) findings.Add(n, "an error of the run was not shown");
      if (std::find(host.shown.begin(), host.shown.end(), "The unzip library ran out of memory.") !=
          host.shown.end()) {
        ++outcomes["\"The unzip library ran out of memory.\""];
      } else {
        std::string shown = host.shown.front();
        if (const auto at = shown.find(work.path().string()); at != std::string::npos) {
          shown.replace(at, work.path().string().size(), "...");
        }
        ++outcomes["the component's own error: " + shown];
      }
    } else if (!complete) {
      findings.Add(n, "reported as a success, with " + std::to_string(done) + " of " +
                          std::to_string(livery.size()) + " files whole and a count of " +
                          std::to_string(zm.SuccessCnt()));
    } else {
      ++outcomes["complete (the failure was made good)"];
    }
  }

  ScratchFolder folder;
  WorkFolder work{folder.path() / "work"};
  fs::path dest = work.path() / "texture.1";
  std::map<std::string, std::string> livery;           // the files the whole run leaves, by name
  std::map<std::string, std::set<std::string>> whole;  // what a file may hold: one entry's bytes
  std::optional<FixedWorkers> workers;
  Findings findings;
  std::map<std::string, int> outcomes;
};

TEST_P(ExtractionSweep, EveryAllocationFailingInTurnIsTold) {
  // The first run also makes what is made once per process (the engine's tables, the time zone).
  Run(0);
  const std::uint64_t counted = Run(0);
  findings.ExpectNone();
  ASSERT_GT(counted, 100u) << "the dry run must reach the library";
  for (std::uint64_t n = 1; n <= SweepEnd(counted); ++n) Run(n);
  findings.ExpectNone();
  std::string summary;
  for (const auto& [outcome, times] : outcomes)
    summary += "\n  " + std::to_string(times) + " " + outcome;
  std::cout << "swept " << SweepEnd(counted) << " allocations:" << summary << "\n";
}

INSTANTIATE_TEST_SUITE_P(Workers, ExtractionSweep, ::testing::Values(1u, 4u), [](const auto& info) {
  return info.param == 1 ? std::string("OneThread") : std::to_string(info.param) + "Workers";
});

}  // namespace
}  // namespace k38::test
