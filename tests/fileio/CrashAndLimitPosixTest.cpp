// What a killed process and a process out of file handles leave: no named partial file, and an
// error that names the real reason. Each case runs in a child process, so the kill and the lowered
// limit touch nothing of the test runner.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AtomicFileWriter.h"
#include "File.h"
#include "TZipMaster.h"
#include "ZipTestSupport.h"

namespace k38 {
namespace {

namespace fs = std::filesystem;

// Runs `child` in a forked process; returns its wait status.
template <typename Child>
int InChild(Child child) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    child();
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Limits the process to the handles it has open now and `more` new ones; returns the old limit.
rlimit AllowOnlyMoreHandles(int more) {
  rlimit old{};
  ::getrlimit(RLIMIT_NOFILE, &old);
  const int next = ::dup(0);  // the lowest free descriptor number
  ::close(next);
  rlimit limit = old;
  limit.rlim_cur = static_cast<rlim_t>(next) + static_cast<rlim_t>(more);
  ::setrlimit(RLIMIT_NOFILE, &limit);
  return old;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(Crash, KilledBetweenWriteAndRenameTheConfigurationWriterLeavesTheOldFileAlone) {
  test::ScratchDir dir;
  const fs::path cfg = dir / "Aircraft.cfg";
  test::WriteFile(cfg, "[fltsim.0]\r\n");
  const int status = InChild([&] {
    fileio::FileWriteCalls calls = fileio::FileWriteCalls::Standard();
    calls.flush = [](fileio::File& file) {
      [[maybe_unused]] auto flushed = file.Flush();
      ::raise(SIGKILL);  // written and flushed, not yet renamed
      return fileio::FileError();
    };
    [[maybe_unused]] auto error =
        fileio::ReplaceFileContents(cfg, "[fltsim.0]\r\n[fltsim.1]\r\n", calls);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(test::ReadFile(cfg), "[fltsim.0]\r\n");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"Aircraft.cfg"})
      << "the unnamed temporary file vanished with the process";
}

class Extraction : public ::testing::Test {
 protected:
  void Prepare(const std::vector<test::FixtureEntry>& entries) {
    fs::create_directory(dest);
    test::WriteFile(dir / "files.zip", test::MakeZip(entries));
    zm.SetZipFileName((dir / "files.zip").string());
    zm.SetDLLDirectory(test::BuiltUnzDll().parent_path().string() + "/");
    ASSERT_TRUE(zm.Load_Unz_Dll());
    zm.FSpecArgs().push_back("*.*");
    zm.SetExtrBaseDir(dest.string());
    zm.ExtrOptions().Include(ExtrOverWrite);
  }

  test::ScratchDir dir;
  fs::path dest = dir / "texture.1";
  test::FakeZipHost host;
  TZipMaster zm{host};
};

TEST_F(Extraction, KilledWhileUnpackingLeavesNoNamedPartialFile) {
  Prepare({{"whole.bmp", "done"}, {"k38_t.bmp", std::string(1 << 20, 'x')}});
  const int status = InChild([&] {
    // Progress comes every 64 KiB: a few calls after the first entry got its name, part of the
    // second one is on disk.
    int pumpsInSecond = 0;
    host.onPump = [&](int) {
      if (fs::exists(dest / "whole.bmp") && ++pumpsInSecond == 4) ::raise(SIGKILL);
    };
    zm.Extract();
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  EXPECT_EQ(Names(dest), std::vector<std::string>{"whole.bmp"})
      << "the complete entry is there; the one being written has no name and no debris";
}

TEST_F(Extraction, OutOfFileHandlesTheReasonIsTheSystems) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' own checks need file handles of their own and fail first.
  GTEST_SKIP() << "not under the sanitizers";
#endif
  Prepare({{"k38_t.bmp", "data"}});
  const fs::path report = dir / "messages.txt";
  const int status = InChild([&] {
    // The library opens the archive and the destination; the entry's file finds no handle left.
    const rlimit old = AllowOnlyMoreHandles(2);
    zm.Extract();
    ::setrlimit(RLIMIT_NOFILE, &old);
    std::string all;
    for (const TZipMessage& m : zm.Messages()) all += m.text + "\n";
    test::WriteFile(report, all);
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const std::string messages = test::ReadFile(report);
  EXPECT_NE(messages.find("(Too many open files)"), std::string::npos) << messages;
  EXPECT_EQ(messages.find("Success"), std::string::npos) << messages;
  EXPECT_TRUE(Names(dest).empty());
}

TEST(Limit, TheLayersOpenGivesTheSystemsReason) {
  test::ScratchDir dir;
  test::WriteFile(dir / "a", "a");
  const fs::path report = dir / "reason.txt";
  InChild([&] {
    const rlimit old = AllowOnlyMoreHandles(0);
    fileio::FileError error;
    fileio::File::OpenForReading(dir / "a", error);
    ::setrlimit(RLIMIT_NOFILE, &old);
    test::WriteFile(report, error.Message());
  });
  EXPECT_EQ(test::ReadFile(report), "Too many open files");
}

}  // namespace
}  // namespace k38
