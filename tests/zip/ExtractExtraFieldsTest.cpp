// Extra fields as other tools read them: the Unicode path field names the file while its CRC is
// that of the header's name, and a field that cannot be parsed is skipped with a warning, the
// entry unpacked with its header's time and its data still checked.

#include <zlib.h>

#include <chrono>
#include <ctime>
#include <optional>

#include "ExtractFixture.h"

namespace k38::test {
namespace {

const std::string kGbkName = "\xC6\xDF\xB8\xF6.txt";  // "七个.txt" in GBK
const std::string kGbkAsCp437 = "\xE2\x95\x9E\xE2\x96\x80\xE2\x95\x95\xC3\xB7.txt";  // "╞▀╕÷.txt"
const std::string kUnicodeName = "\xE4\xB8\x83\xE4\xB8\xAA.txt";                     // "七个.txt"
const std::string kData = "alpha beta gamma delta";
constexpr std::int64_t kFieldTime = 1'600'000'000;  // 2020-09-13, in the sound time fields

std::string Le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string UnicodePath(const std::string& nameOfCrc, const std::string& name) {
  const auto crc = static_cast<std::uint32_t>(crc32(
      0, reinterpret_cast<const Bytef*>(nameOfCrc.data()), static_cast<uInt>(nameOfCrc.size())));
  return ExtraFieldBytes(0x7075, "\x01" + Le32(crc) + name);
}

// The extended time field: its flags, then what they announce (here the modification time).
std::string ExtendedTime(const std::string& data) { return ExtraFieldBytes(0x5455, data); }
const std::string kSoundTime = ExtendedTime("\x01" + Le32(kFieldTime));
const std::string kEmptyTime = ExtendedTime("");
const std::string kTimeCutShort = ExtendedTime(std::string("\x01\x00\x00", 3));
// A field whose length runs past the end of the extra fields.
const std::string kCutShortField = std::string("\x75\x78\x0B\x00\x01", 5);

// The time MakeZip's headers hold, 2025-01-01 12:00, which the format keeps in local time.
std::int64_t HeaderTime() {
  std::tm t{};
  t.tm_year = 125;
  t.tm_mon = 0;
  t.tm_mday = 1;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t));
}

fs::path Utf8Path(const std::string& name) {
  return fs::path(std::u8string(name.begin(), name.end()));
}

std::int64_t ModificationTime(const fs::path& file) {
  const auto sys = std::chrono::file_clock::to_sys(fs::last_write_time(file));
  return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

struct ExtraCase {
  const char* label;
  std::string headerName;
  std::string localExtra;
  std::string centralExtra;
  std::string file;                     // the file it lands as; empty: it is refused
  std::optional<std::int64_t> mtime{};  // nothing: the header's time
  std::vector<std::string> warnings{};  // what the run keeps as warnings, in order
  bool damagedData = false;             // one byte of the stored data flipped
};
std::ostream& operator<<(std::ostream& o, const ExtraCase& c) { return o << c.label; }

class ExtraFieldTest : public ExtractFixture, public ::testing::WithParamInterface<ExtraCase> {};

TEST_P(ExtraFieldTest, ReadAsOtherToolsReadThem) {
  const ExtraCase& c = GetParam();
  FixtureEntry entry{c.headerName, kData};
  entry.localExtra = c.localExtra;
  entry.centralExtra = c.centralExtra;
  std::string zip = MakeZip({entry});
  if (c.damagedData) zip[30 + c.headerName.size() + c.localExtra.size() + 3] ^= 0x01;
  Prepare(zip);
  const int unpacked = zm.Extract();
  std::vector<std::string> warnings;
  for (const TZipMessage& m : zm.Messages()) {
    if (m.level == TZipMessageLevel::Warning) warnings.push_back(m.text);
  }
  EXPECT_EQ(warnings, c.warnings);
  if (c.file.empty()) {
    EXPECT_EQ(unpacked, 0);
    EXPECT_TRUE(FileNames(dest).empty()) << "damaged data is refused, skipped field or not";
    ASSERT_EQ(zm.ErrorTexts().size(), 1u);
    EXPECT_NE(zm.ErrorTexts()[0].find("CRC"), std::string::npos) << zm.ErrorTexts()[0];
    return;
  }
  EXPECT_EQ(unpacked, 1) << (zm.ErrorTexts().empty() ? "" : zm.ErrorTexts()[0]);
  EXPECT_EQ(FileNames(dest), (std::vector<std::string>{c.file}));
  EXPECT_EQ(ReadFile(dest / Utf8Path(c.file)), kData);
  EXPECT_EQ(ModificationTime(dest / Utf8Path(c.file)), c.mtime.value_or(HeaderTime()));
}

std::string Skipped(const std::string& field) {
  return "\"a.txt\": " + field + " is damaged and was skipped.";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ExtraFieldTest,
    ::testing::Values(
        ExtraCase{"UnicodePathNamesTheFile", kGbkName, "", UnicodePath(kGbkName, kUnicodeName),
                  kUnicodeName},
        // Renamed by a tool that left the field alone: the header's name is the newer.
        ExtraCase{"UnicodePathOfARenamedEntry", kGbkName, "", UnicodePath("old.txt", kUnicodeName),
                  kGbkAsCp437},
        ExtraCase{"SoundExtendedTimeIsTheFilesTime", "a.txt", kSoundTime, kSoundTime, "a.txt",
                  kFieldTime},
        ExtraCase{"EmptyExtendedTimeInTheLocalHeader",
                  "a.txt",
                  kEmptyTime,
                  "",
                  "a.txt",
                  std::nullopt,
                  {Skipped("the extended time field of its local header")}},
        ExtraCase{"EmptyExtendedTimeInTheCentralRecord",
                  "a.txt",
                  "",
                  kEmptyTime,
                  "a.txt",
                  std::nullopt,
                  {Skipped("the extended time field of its central record")}},
        ExtraCase{"ExtendedTimeWithoutTheTimeItAnnounces",
                  "a.txt",
                  kTimeCutShort,
                  kTimeCutShort,
                  "a.txt",
                  std::nullopt,
                  {Skipped("the extended time field of its local header"),
                   Skipped("the extended time field of its central record")}},
        // The sound field before it still counts.
        ExtraCase{"LastFieldCutShort",
                  "a.txt",
                  kSoundTime + kCutShortField,
                  kSoundTime,
                  "a.txt",
                  kFieldTime,
                  {Skipped("the last extra field of its local header")}},
        ExtraCase{"ZerosAfterTheFieldsArePadding", "a.txt", kSoundTime + std::string(3, '\0'),
                  kSoundTime, "a.txt", kFieldTime},
        ExtraCase{"DamagedFieldAndDamagedData",
                  "a.txt",
                  kEmptyTime,
                  "",
                  "",
                  std::nullopt,
                  {Skipped("the extended time field of its local header")},
                  true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace k38::test
