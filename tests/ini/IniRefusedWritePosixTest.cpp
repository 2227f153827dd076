// Refused writes that need POSIX: a FIFO or a device node in the file's place, permission bits,
// symbolic links.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "IniRefusedWrite.h"
#include "PipesAndDevices.h"
#include "ScratchFolder.h"
#include "TIniFile.h"

namespace k38::test {

namespace fs = std::filesystem;

namespace {

INSTANTIATE_TEST_SUITE_P(
    PosixRows, IniRefusedWrite,
    ::testing::Values(RefusalCase{"no_permission_bits_at_all", "./Aircraft.cfg",
                                  [] {
                                    test::WriteBytes("Aircraft.cfg", kBefore);
                                    ::chmod("Aircraft.cfg", 0);
                                  }},
                      RefusalCase{"read_only_target_of_a_link", "./Aircraft.cfg",
                                  [] {
                                    fs::create_directory("real");
                                    test::WriteBytes("real/target.cfg", kBefore);
                                    ::chmod("real/target.cfg", 0444);
                                    fs::create_symlink("real/target.cfg", "Aircraft.cfg");
                                  }},
                      RefusalCase{"link_loop", "./Aircraft.cfg",
                                  [] { fs::create_symlink("Aircraft.cfg", "Aircraft.cfg"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Root may read and write anywhere, so these rows only mean something for an ordinary user.
TEST(IniRefusedWriteAsUser, FolderWithoutWritePermission) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "the superuser may create files in any folder; the ctest entry "
                    "core.refusals_as_ordinary_user runs this as nobody";
  }
  test::ScratchFolder folder;
  fs::create_directory("locked");
  test::WriteBytes("locked/Aircraft.cfg", kBefore);
  ::chmod("locked", 0555);
  EXPECT_THROW(TIniFile("locked/Aircraft.cfg").WriteString("fltsim.0", "sim", "x"),
               EIniFileException);
  ::chmod("locked", 0755);
  EXPECT_EQ(test::ReadBytes("locked/Aircraft.cfg"), kBefore);
}

TEST(IniRefusedWriteAsUser, FileThatCannotBeReadIsNotReplaced) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "the superuser may read any file; the ctest entry "
                    "core.refusals_as_ordinary_user runs this as nobody";
  }
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", kBefore);
  ::chmod("Aircraft.cfg", 0200);
  EXPECT_THROW(TIniFile("Aircraft.cfg").WriteString("fltsim.1", "k", "v"), EIniFileException)
      << "writing over a file we could not read would lose all of it";
  ::chmod("Aircraft.cfg", 0600);
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), kBefore);
}

}  // namespace
}  // namespace k38::test
