// Setting ZipFileName: what the component lists and shows.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PipesAndDevices.h"
#include "TZipMaster.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

class ReadTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  FakeZipHost host;
  TZipMaster zm{host};
};

// The component names the release of the library it ships, and that library is one the component
// accepts: bumping one without the other fails here.
TEST_F(ReadTest, VersionNamesTheShippedLibraryItAccepts) {
  fs::create_directory(dir / "k38-plov-data");
  fs::copy_file(BuiltUnzDll(), dir / "k38-plov-data" / TZipMaster::UnzDllName);
  zm.SetDLLDirectory((dir / "k38-plov-data").string());
  ASSERT_TRUE(zm.Load_Unz_Dll());
  const int shipped = zm.UnzVers();
  EXPECT_GE(shipped, TZipMaster::MinUnzDllVersion);
  const std::string asText = std::to_string(shipped / 100) + (shipped % 100 < 10 ? ".0" : ".") +
                             std::to_string(shipped % 100);
  EXPECT_EQ(TZipMaster::Version().substr(0, TZipMaster::Version().find(' ')), asText)
      << TZipMaster::Version();
}

TEST_F(ReadTest, MissingArchiveListsNothingAndSaysNothing) {
  const std::string path = (dir / "absent.zip").string();
  zm.SetZipFileName(path);
  EXPECT_EQ(zm.Count(), 0);
  EXPECT_TRUE(host.shown.empty()) << "a missing archive is not a reading failure";
  EXPECT_EQ(zm.ZipFileName(), path) << "the name is kept, so extraction can name what is missing";
}

TEST_F(ReadTest, ListsFilesOnlyWithTheBusyCursorOn) {
  std::vector<FixtureEntry> entries;
  for (const char* n : {"a.bmp", "tex/b.bmp", "c.cfg", "d.txt", "e.dds"}) entries.push_back({n, n});
  entries.push_back({"tex/", "", false, 040755});
  WriteFile(dir / "five.zip", MakeZip(entries));
  zm.SetZipFileName((dir / "five.zip").string());
  EXPECT_EQ(zm.Count(), 5) << "five files and a folder entry list as five";
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
}

TEST_F(ReadTest, FailedReadingShowsItAndForgetsTheName) {
  WriteFile(dir / "text.zip", std::string(300, 'x'));
  zm.SetZipFileName((dir / "text.zip").string());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("text.zip"), std::string::npos) << "the message names the file";
  EXPECT_EQ(zm.Count(), 0);
  EXPECT_EQ(zm.ZipFileName(), "") << "after a failed reading the archive is forgotten";
  EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false})) << "busy is off before the box";
}

TEST_F(ReadTest, FolderAtTheArchivePathFails) {
  fs::create_directory(dir / "folder.zip");
  zm.SetZipFileName((dir / "folder.zip").string());
  EXPECT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(zm.ZipFileName(), "");
}

TEST_F(ReadTest, APipeAtTheArchivePathIsNamedForWhatItIs) {
  const fs::path pipe = dir / "pipe.zip";
  if (!MakeFifo(pipe)) GTEST_SKIP() << "this system has no FIFOs in folders";
  zm.SetZipFileName(pipe.string());
  EXPECT_EQ(
      host.shown,
      (std::vector<std::string>{"Unable to read the Zip file \"" + pipe.string() +
                                "\": it is not a regular file (a pipe, a device or a socket)."}))
      << "not the system's \"Invalid argument\"";
  EXPECT_EQ(zm.ZipFileName(), "");
}

TEST_F(ReadTest, BytesInFrontAndBehindAreWarningsOnly) {
  WriteFile(dir / "odd.zip", std::string(64, 'M') + MakeZip({{"a.txt", "alpha"}}) + "junk");
  zm.SetZipFileName((dir / "odd.zip").string());
  EXPECT_EQ(zm.Count(), 1) << "the reading goes on after the warnings";
  ASSERT_EQ(host.shown.size(), 2u) << "one warning for each irregularity";
  EXPECT_NE(host.shown[0].find("64 bytes later"), std::string::npos) << host.shown[0];
  EXPECT_NE(host.shown[1].find("4 bytes after"), std::string::npos) << host.shown[1];
  EXPECT_FALSE(zm.ZipFileName().empty());
}

TEST_F(ReadTest, UnattendedShowsNothing) {
  zm.SetUnattended(true);
  WriteFile(dir / "text.zip", "not a zip at all, not even close to one.");
  zm.SetZipFileName((dir / "text.zip").string());
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(zm.ZipFileName(), "");
}

TEST_F(ReadTest, CorpusDamageIsShownOnce) {
  if (ZipCorpus().empty()) GTEST_SKIP() << "corpus not present";
  zm.SetZipFileName((ZipCorpus() / "cd_bad_signature.zip").string());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("wrong signature"), std::string::npos) << host.shown[0];
}

// A name's control characters, in the texts a reading failure shows: written out, so a NUL does
// not end the box's text and a line break or an escape sequence does not change what it says.
struct ShownNameCase {
  const char* label;
  std::string zip;
  std::string shownName;  // as the box must show it
};
std::ostream& operator<<(std::ostream& o, const ShownNameCase& c) { return o << c.label; }

std::size_t CentralRecordAt(const std::string& zip, int index) {
  std::size_t at = zip.find("PK\x01\x02");
  for (int i = 0; i < index; ++i) at = zip.find("PK\x01\x02", at + 4);
  return at;
}

// One entry whose central record claims more bytes than the file has.
std::string SizesBeyondTheFile(const FixtureEntry& entry) {
  std::string zip = MakeZip({entry});
  zip[CentralRecordAt(zip, 0) + 23] = '\x7F';  // compressed size, high byte
  return zip;
}

// Two entries whose central records share the first one's local header.
std::string SharingOneLocalHeader(const std::string& first, const std::string& second) {
  std::string zip = MakeZip({{first, "alpha"}, {second, "alpha"}});
  const std::size_t offset = CentralRecordAt(zip, 1) + 42;
  for (std::size_t i = 0; i < 4; ++i) zip[offset + i] = '\0';
  return zip;
}

class ShownNameTest : public ReadTest, public ::testing::WithParamInterface<ShownNameCase> {};

TEST_P(ShownNameTest, ControlCharactersAreWrittenOut) {
  WriteFile(dir / "names.zip", GetParam().zip);
  zm.SetZipFileName((dir / "names.zip").string());
  ASSERT_EQ(host.shown.size(), 1u);
  const std::string& shown = host.shown[0];
  EXPECT_NE(shown.find(GetParam().shownName), std::string::npos) << shown;
  for (const char c : shown) {
    EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        << "a control character in the box: " << static_cast<int>(c);
  }
  EXPECT_EQ(shown.find("\xC2\x85"), std::string::npos) << "nor a C1 control";
}

INSTANTIATE_TEST_SUITE_P(
    Reading, ShownNameTest,
    ::testing::Values(
        ShownNameCase{"NulInTheSizesText", SizesBeyondTheFile({std::string("te\0st.txt", 9), "x"}),
                      "\"te\\x00st.txt\""},
        ShownNameCase{"LineBreakInTheSizesText", SizesBeyondTheFile({"a\r\nb.txt", "x"}),
                      "\"a\\x0D\\x0Ab.txt\""},
        ShownNameCase{"C1ControlInAUtf8Name",
                      SizesBeyondTheFile({"next\xC2\x85line.txt", "x", false, 0100644, 0x0800}),
                      "\"next\\u0085line.txt\""},
        ShownNameCase{"EscapeSequencesInTheOverlapText",
                      SharingOneLocalHeader("\x1B[2J.txt", "b\x7F.txt"),
                      "entries \"\\x1B[2J.txt\" and \"b\\x7F.txt\" overlap"}),
    [](const auto& info) { return std::string(info.param.label); });

struct DirCase {
  const char* given;
  const char* kept;
};
class DllDirectoryTest : public ::testing::TestWithParam<DirCase> {};

TEST_P(DllDirectoryTest, KeptWithoutTrailingSeparator) {
  FakeZipHost host;
  TZipMaster zm(host);
  zm.SetDLLDirectory(GetParam().given);
  EXPECT_EQ(zm.DLLDirectory(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Forms, DllDirectoryTest,
                         ::testing::Values(DirCase{"./k38-plov-data/", "./k38-plov-data"},
                                           DirCase{"./k38-plov-data", "./k38-plov-data"},
                                           DirCase{"data//", "data"}, DirCase{"/", "/"},
                                           DirCase{"", ""}));

}  // namespace
}  // namespace k38::test
