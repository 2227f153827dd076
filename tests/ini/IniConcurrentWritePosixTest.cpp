// Several writers of one configuration file: two of ours at once keep every key, a program that
// does not take our lock has its change kept by a redone edit, writers killed at any moment
// leave nothing behind once the next write has run, and a process that keeps the lock holds a
// write back only as long as the wait allows.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "IniEditor.h"
#include "IniFileEdit.h"
#include "ScratchFolder.h"
#include "TIniFile.h"
#include "TempFile.h"

namespace k38 {
namespace {

namespace fs = std::filesystem;

const char* const kCfg = "./Aircraft.cfg";
const std::string kStart = "[fltsim.0]\r\nsim=k38tc\r\n";
constexpr int kKeysPerWriter = 300;

// Writes the keys k0..k<count-1> of `section`, each its own write as the entry writer makes them.
void WriteKeys(const std::string& section, int count) {
  TIniFile ini(kCfg);
  for (int i = 0; i < count; ++i) ini.WriteString(section, "k" + std::to_string(i), "v");
}

int KeysKept(const std::string& section, int count) {
  TIniFile ini(kCfg);
  int kept = 0;
  for (int i = 0; i < count; ++i)
    kept += ini.ReadString(section, "k" + std::to_string(i), "") == "v";
  return kept;
}

// Names in the folder that a writer leaves only while it works: temporary files and the lock.
std::vector<std::string> WriterDebris() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name != "Aircraft.cfg") names.push_back(name);
  }
  return names;
}

// Both writers start together: they wait for the gate to open (its write end to close).
struct Gate {
  int fds[2] = {-1, -1};
  Gate() { EXPECT_EQ(::pipe(fds), 0); }
  // In a forked child: its copy of the write end would keep the gate shut.
  void WaitInChild() {
    ::close(fds[1]);
    fds[1] = -1;
    Wait();
  }
  void Wait() const {
    char byte;
    [[maybe_unused]] const ssize_t got = ::read(fds[0], &byte, 1);
  }
  void Open() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  ~Gate() {
    for (const int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
};

enum class Writers { Threads, Processes };

std::string WritersName(const ::testing::TestParamInfo<Writers>& info) {
  return info.param == Writers::Threads ? "threads" : "processes";
}

class TwoWriters : public ::testing::TestWithParam<Writers> {};

TEST_P(TwoWriters, KeepEveryKeyOfBoth) {
  test::ScratchFolder folder;
  test::WriteBytes(kCfg, kStart);
  Gate gate;
  const std::vector<std::string> sections = {"writer.a", "writer.b"};
  if (GetParam() == Writers::Threads) {
    std::vector<std::thread> threads;
    for (const std::string& section : sections) {
      threads.emplace_back([&gate, section] {
        gate.Wait();
        WriteKeys(section, kKeysPerWriter);
      });
    }
    gate.Open();
    for (std::thread& thread : threads) thread.join();
  } else {
    std::vector<pid_t> children;
    for (const std::string& section : sections) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        gate.WaitInChild();
        try {
          WriteKeys(section, kKeysPerWriter);
        } catch (...) {
          std::_Exit(1);
        }
        std::_Exit(0);
      }
      children.push_back(pid);
    }
    gate.Open();
    for (const pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no write was refused";
    }
  }
  const int kept = KeysKept("writer.a", kKeysPerWriter) + KeysKept("writer.b", kKeysPerWriter);
  RecordProperty("keysKept", kept);
  EXPECT_EQ(kept, 2 * kKeysPerWriter) << "a write made from a stale read loses the other's keys";
  EXPECT_EQ(TIniFile(kCfg).ReadString("fltsim.0", "sim", ""), "k38tc");
  EXPECT_TRUE(WriterDebris().empty());
}

INSTANTIATE_TEST_SUITE_P(Both, TwoWriters, ::testing::Values(Writers::Threads, Writers::Processes),
                         WritersName);

// A program that does not take our lock writes the file between our read and our rename.
struct ForeignChange {
  const char* name;
  std::function<void()> change;  // runs in the scratch folder
  std::string expected;          // the file after our write of k=v into [ours]
};

void PrintTo(const ForeignChange& c, std::ostream* os) { *os << c.name; }

const std::string kForeign = kStart + "[foreign]\r\nx=1\r\n";

class ForeignWriter : public ::testing::TestWithParam<ForeignChange> {};

ini::DocumentEdit SetOursToV(const ini::LoadedDocument& current) {
  auto updated =
      std::make_shared<const ini::IniDocument>(ini::SetValue(*current.document, "ours", "k", "v"));
  return {updated->FileBytes(), updated};
}

TEST_P(ForeignWriter, HasItsChangeKeptByARedoneEdit) {
  const ForeignChange& c = GetParam();
  test::ScratchFolder folder;
  test::WriteBytes(kCfg, kStart);
  fileio::FileWriteCalls calls = fileio::FileWriteCalls::Standard();
  int flushes = 0;
  calls.flush = [&](fileio::File& file) {
    if (++flushes == 1) c.change();  // our new file is complete, not yet renamed
    return file.Flush();
  };
  ASSERT_FALSE(ini::EditDocument(kCfg, SetOursToV, calls));
  EXPECT_EQ(test::ReadBytes(kCfg), c.expected) << "the edit is made again on the new contents";
  EXPECT_EQ(flushes, 2) << "once on the stale contents, once on the new";
  EXPECT_TRUE(WriterDebris().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForeignWriter,
    ::testing::Values(
        ForeignChange{"replaced_by_a_new_file",
                      [] {
                        test::WriteBytes("other", kForeign);
                        fs::rename("other", kCfg);
                      },
                      kForeign + "\r\n[ours]\r\nk=v\r\n"},
        // Same inode and size; made within the clock tick of our read, only the bytes tell.
        ForeignChange{"rewritten_in_place_same_size",
                      [] { test::WriteBytes(kCfg, "[fltsim.0]\r\nsim=k38XX\r\n"); },
                      "[fltsim.0]\r\nsim=k38XX\r\n\r\n[ours]\r\nk=v\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForeignWriter, ThatNeverStopsGetsOurWriteRefusedWithItsChangeKept) {
  test::ScratchFolder folder;
  test::WriteBytes(kCfg, kStart);
  fileio::FileWriteCalls calls = fileio::FileWriteCalls::Standard();
  int changes = 0;
  calls.flush = [&](fileio::File& file) {
    test::WriteBytes(kCfg, kStart + "; change " + std::to_string(++changes) + "\r\n");
    return file.Flush();
  };
  EXPECT_EQ(ini::EditDocument(kCfg, SetOursToV, calls), std::errc::resource_unavailable_try_again);
  EXPECT_EQ(changes, ini::kEditAttempts);
  EXPECT_EQ(test::ReadBytes(kCfg), kStart + "; change " + std::to_string(changes) + "\r\n")
      << "never replaced by an edit of an older state";
  EXPECT_TRUE(WriterDebris().empty());
}

// A write loop killed at a random moment, a few hundred times; each child writes keys until it is
// killed. The temporary file has a name for the whole write on the named way and for a moment
// before the rename on the unnamed way.
enum class TempWay { Named, Unnamed };

std::string TempWayName(const ::testing::TestParamInfo<TempWay>& info) {
  return info.param == TempWay::Named ? "named" : "unnamed";
}

class KilledWriters : public ::testing::TestWithParam<TempWay> {};

TEST_P(KilledWriters, LeaveNothingAfterTheNextWrite) {
  constexpr int kKills = 300;
  test::ScratchFolder folder;
  test::WriteBytes(kCfg, kStart);
  int tempFilesLeft = 0;
  int lockFilesLeft = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(progress[0]);
      fileio::TempFile::ForceNamedForTesting(GetParam() == TempWay::Named);
      TIniFile ini(kCfg);
      for (int i = 0; i < 100000; ++i) {
        ini.WriteString("fltsim.1", "k" + std::to_string(i % 16), std::to_string(i));
        [[maybe_unused]] const ssize_t sent = ::write(progress[1], "w", 1);
      }
      std::_Exit(0);
    }
    ::close(progress[1]);
    // Wait for one to three finished writes, so the kill lands somewhere in a later one.
    for (int seen = 0; seen < 1 + kill % 3;) {
      char byte;
      if (::read(progress[0], &byte, 1) != 1) break;
      ++seen;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(progress[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was still writing when it was killed";
    for (const std::string& name : WriterDebris()) {
      tempFilesLeft += name.starts_with(".Aircraft.cfg.tmp-");
      lockFilesLeft += name == ".Aircraft.cfg.lock";
    }
    ASSERT_EQ(TIniFile(kCfg).ReadString("fltsim.0", "sim", ""), "k38tc") << "always a whole file";
  }
  RecordProperty("tempFilesLeftByKills", tempFilesLeft);
  RecordProperty("lockFilesLeftByKills", lockFilesLeft);
  TIniFile(kCfg).WriteString("fltsim.1", "after", "1");
  EXPECT_EQ(WriterDebris(), std::vector<std::string>{})
      << "the next write removes what the killed ones left";
  EXPECT_EQ(TIniFile(kCfg).ReadString("fltsim.1", "after", ""), "1");
}

INSTANTIATE_TEST_SUITE_P(BothWays, KilledWriters,
                         ::testing::Values(TempWay::Named, TempWay::Unnamed), TempWayName);

// Another process that takes the lock and keeps it, as `flock .Aircraft.cfg.lock sleep 60` does
// (a writer that hangs, or a program that is not one of ours).
class StuckHolder {
 public:
  StuckHolder() {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(".Aircraft.cfg.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) std::_Exit(1);
      [[maybe_unused]] const ssize_t sent = ::write(ready[1], "h", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the holder has the lock";
    ::close(ready[0]);
  }
  StuckHolder(const StuckHolder&) = delete;
  StuckHolder& operator=(const StuckHolder&) = delete;
  ~StuckHolder() { End(); }

  // Killed: the system lets its lock go, its lock file stays.
  void End() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST(StuckHolder, MakesAWriteWaitOnlyUpToTheLimitThenRefuseIt) {
  test::ScratchFolder folder;
  test::WriteBytes(kCfg, kStart);
  StuckHolder holder;
  int waits = 0;
  TIniFile ini(kCfg, [&] { return ++waits > 0; });
  EXPECT_THROW(ini.WriteString("fltsim.1", "k", "v"), EIniFileException)
      << "after the limit (about 10 s) the write is refused as any other refused write";
  EXPECT_GT(waits, 100) << "the caller was let act all along the wait";
  EXPECT_EQ(test::ReadBytes(kCfg), kStart);
}

TEST(StuckHolder, MakesAWriteWaitUntilTheCallerGivesUp) {
  test::ScratchFolder folder;
  test::WriteBytes(kCfg, kStart);
  StuckHolder holder;
  int waits = 0;
  TIniFile ini(kCfg, [&] { return ++waits < 5; });
  EXPECT_THROW(ini.WriteString("fltsim.1", "k", "v"), EIniFileException);
  EXPECT_EQ(waits, 5);
  EXPECT_EQ(test::ReadBytes(kCfg), kStart);
}

TEST(StuckHolder, ThatEndsLetsTheWaitingWriteThrough) {
  test::ScratchFolder folder;
  test::WriteBytes(kCfg, kStart);
  StuckHolder holder;
  int waits = 0;
  TIniFile ini(kCfg, [&] {
    if (++waits == 5) holder.End();
    return true;
  });
  ASSERT_NO_THROW(ini.WriteString("fltsim.1", "k", "v"));
  EXPECT_EQ(TIniFile(kCfg).ReadString("fltsim.1", "k", ""), "v");
  EXPECT_TRUE(WriterDebris().empty()) << "the lock file the holder left is taken over and removed";
}

}  // namespace
}  // namespace k38
