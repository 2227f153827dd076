// Writes the file system or the engine refuses: each raises "Unable to write to <path as opened>"
// before anything on disk changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "IniRefusedWrite.h"
#include "ScratchFolder.h"
#include "TIniFile.h"

namespace k38::test {

namespace fs = std::filesystem;

namespace {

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

// Rows that every system has; each system's own are in IniRefusedWrite<System>Test.cpp.
INSTANTIATE_TEST_SUITE_P(
    Rows, IniRefusedWrite,
    ::testing::Values(
        RefusalCase{"read_only_file_even_for_root", "./Aircraft.cfg",
                    [] {
                      test::WriteBytes("Aircraft.cfg", kBefore);
                      test::MakeReadOnly("Aircraft.cfg");
                    }},
        RefusalCase{"folder_named_like_the_file", "./Aircraft.cfg",
                    [] { fs::create_directory("Aircraft.cfg"); }},
        RefusalCase{"file_too_large_to_read", "./Aircraft.cfg",
                    [] {
                      test::WriteBytes("Aircraft.cfg", kBefore);
                      fs::resize_file("Aircraft.cfg", (std::uintmax_t{64} << 20) + 1);
                    }},
        RefusalCase{"write_that_would_pass_the_limit", "./Aircraft.cfg",
                    [] {
                      test::WriteBytes("Aircraft.cfg", kBefore);
                      fs::resize_file("Aircraft.cfg", (std::uintmax_t{64} << 20) - 5);
                    },
                    "t", "k"},
        RefusalCase{"folder_that_does_not_exist", "./gone/Aircraft.cfg", [] {}},
        RefusalCase{"folder_that_is_a_file", "./plain/Aircraft.cfg",
                    [] { test::WriteBytes("plain", "x"); }},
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

TEST(IniRefusedWriteStops, KeysBeforeTheRefusalStay) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", kBefore);
  TIniFile ini("./Aircraft.cfg");
  ini.WriteString("fltsim.1", "title", "first");
  test::MakeReadOnly("Aircraft.cfg");
  EXPECT_THROW(ini.WriteString("fltsim.1", "sim", "second"), EIniFileException);
  EXPECT_EQ(ini.ReadString("fltsim.1", "title", ""), "first") << "earlier writes stay in the file";
  EXPECT_EQ(ini.ReadString("fltsim.1", "sim", "<none>"), "<none>");
}

}  // namespace
}  // namespace k38::test
