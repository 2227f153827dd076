// Writes the file system or the engine refuses: each raises "Unable to write to <path as opened>"
// before anything on disk changes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ScratchFolder.h"
#include "TIniFile.h"

namespace k38 {
namespace {

namespace fs = std::filesystem;

const std::string kBefore = "[fltsim.0]\r\nsim=k38tc\r\n";

struct RefusalCase {
  const char* name;
  const char* openedAs;
  std::function<void()> arrange;  // runs in the scratch folder
  const char* section = "fltsim.0";
  const char* key = "sim";
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Every file and folder in the scratch folder with its bytes and permission bits.
std::string Snapshot() {
  std::string all;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    all += entry.path().string() + " " +
           std::to_string(static_cast<unsigned>(entry.symlink_status().permissions())) + "\n";
    if (!entry.is_symlink() && entry.is_regular_file()) {
      try {
        all += test::ReadBytes(entry.path());
      } catch (const std::runtime_error&) {
        all += "<unreadable>\n";  // mode 0 when not run as root: its bits are compared above
      }
    }
  }
  return all;
}

class IniRefusedWrite : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(IniRefusedWrite, RaisesTheErrorAndChangesNothing) {
  const RefusalCase& c = GetParam();
  test::ScratchFolder folder;
  c.arrange();
  if (IsSkipped()) return;
  const std::string before = Snapshot();
  TIniFile ini(c.openedAs);
  try {
    ini.WriteString(c.section, c.key, "changed");
    FAIL() << "the write must be refused";
  } catch (const EIniFileException& error) {
    EXPECT_EQ(std::string(error.what()), std::string("Unable to write to ") + c.openedAs)
        << "the message names the path as the object was opened with";
  }
  EXPECT_EQ(Snapshot(), before) << "a refused write leaves every file as it was, no temporary file";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IniRefusedWrite,
    ::testing::Values(
        RefusalCase{"read_only_file_even_for_root", "./Aircraft.cfg",
                    [] {
                      test::WriteBytes("Aircraft.cfg", kBefore);
                      ::chmod("Aircraft.cfg", 0444);
                    }},
        RefusalCase{"no_permission_bits_at_all", "./Aircraft.cfg",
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
        RefusalCase{"folder_named_like_the_file", "./Aircraft.cfg",
                    [] { fs::create_directory("Aircraft.cfg"); }},
        RefusalCase{"fifo_named_like_the_file", "./Aircraft.cfg",
                    [] { ASSERT_EQ(::mkfifo("Aircraft.cfg", 0644), 0); }},
        RefusalCase{"device_named_like_the_file", "./Aircraft.cfg",
                    [] {
                      if (!test::MakeNullDevice("Aircraft.cfg")) {
                        GTEST_SKIP() << "device nodes need the superuser";
                      }
                    }},
        RefusalCase{"file_too_large_to_read", "./Aircraft.cfg",
                    [] {
                      test::WriteBytes("Aircraft.cfg", kBefore);
                      fs::resize_file("Aircraft.cfg", (std::uintmax_t{64} << 20) + 1);
                    }},
        RefusalCase{"folder_that_does_not_exist", "./gone/Aircraft.cfg", [] {}},
        RefusalCase{"folder_that_is_a_file", "./plain/Aircraft.cfg",
                    [] { test::WriteBytes("plain", "x"); }},
        RefusalCase{"link_loop", "./Aircraft.cfg",
                    [] { fs::create_symlink("Aircraft.cfg", "Aircraft.cfg"); }},
        RefusalCase{"key_that_would_make_a_section", "./Aircraft.cfg",
                    [] { test::WriteBytes("Aircraft.cfg", kBefore); }, "fltsim.0", "[evil]"},
        RefusalCase{"key_with_equals", "./Aircraft.cfg",
                    [] { test::WriteBytes("Aircraft.cfg", kBefore); }, "fltsim.0", "a=b"},
        RefusalCase{"key_with_line_break", "./Aircraft.cfg",
                    [] { test::WriteBytes("Aircraft.cfg", kBefore); }, "fltsim.0", "a\nb"},
        RefusalCase{"section_with_bracket", "./Aircraft.cfg",
                    [] { test::WriteBytes("Aircraft.cfg", kBefore); }, "a]b", "k"},
        RefusalCase{"empty_key", "./Aircraft.cfg",
                    [] { test::WriteBytes("Aircraft.cfg", kBefore); }, "fltsim.0", ""}),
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

TEST(IniRefusedWriteStops, KeysBeforeTheRefusalStay) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", kBefore);
  TIniFile ini("./Aircraft.cfg");
  ini.WriteString("fltsim.1", "title", "first");
  ::chmod("Aircraft.cfg", 0444);
  EXPECT_THROW(ini.WriteString("fltsim.1", "sim", "second"), EIniFileException);
  EXPECT_EQ(ini.ReadString("fltsim.1", "title", ""), "first") << "earlier writes stay in the file";
  EXPECT_EQ(ini.ReadString("fltsim.1", "sim", "<none>"), "<none>");
}

}  // namespace
}  // namespace k38
