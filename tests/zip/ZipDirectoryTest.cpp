// The directory reader on the corpus and on archives made here.

#include <gtest/gtest.h>
#include <zlib.h>

#include "ZipDirectory.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

ZipReadResult ReadBytes(const std::string& bytes) {
  MemoryByteSource src({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return ReadZipDirectory(src);
}

// What the reader must make of one corpus archive. `entries` counts folders, `files` does not.
struct CorpusListing {
  const char* file;
  bool ok;
  int entries = 0;
  int files = 0;
  bool shifted = false;   // irregularity (a)
  bool trailing = false;  // irregularity (b)
};

std::ostream& operator<<(std::ostream& o, const CorpusListing& c) { return o << c.file; }

CorpusListing Fails(const char* f) { return {f, false}; }
CorpusListing Lists(const char* f, int entries, int files, bool shifted = false,
                    bool trailing = false) {
  return {f, true, entries, files, shifted, trailing};
}

class CorpusListingTest : public ::testing::TestWithParam<CorpusListing> {};

TEST_P(CorpusListingTest, ReadsAsTheFormatSays) {
  const CorpusListing& c = GetParam();
  if (ZipCorpus().empty()) GTEST_SKIP() << "corpus not present";
  int error = 0;
  auto src = FileByteSource::Open(ZipCorpus() / c.file, error);
  ASSERT_TRUE(src) << "corpus file missing: " << c.file;
  ZipReadResult r = ReadZipDirectory(*src);
  ASSERT_EQ(r.ok, c.ok) << (r.ok ? "read although damaged" : "failed: " + r.error);
  if (!c.ok) {
    EXPECT_FALSE(r.error.empty()) << "a failure must say what is wrong";
    EXPECT_TRUE(r.directory.entries.empty()) << "a failed reading lists nothing";
    return;
  }
  EXPECT_EQ(static_cast<int>(r.directory.entries.size()), c.entries);
  EXPECT_EQ(static_cast<int>(r.directory.FileCount()), c.files) << "folders are not files";
  EXPECT_EQ(r.directory.directoryShift != 0, c.shifted) << "irregularity (a)";
  EXPECT_EQ(r.directory.trailingIrregular, c.trailing) << "irregularity (b)";
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusListingTest,
    ::testing::Values(
        Lists("basic_deflate.zip", 3, 3), Lists("basic_stored.zip", 3, 3),
        Lists("folders.zip", 6, 4), Lists("dirs_only.zip", 2, 0), Lists("zero_byte.zip", 3, 3),
        Lists("no_dot_names.zip", 5, 5), Lists("comment.zip", 3, 3), Lists("zip64.zip", 2, 2),
        Lists("data_descriptor.zip", 2, 2), Lists("data_descriptor_nosig.zip", 2, 2),
        Lists("empty.zip", 0, 0), Lists("libzip-testempty.zip", 0, 0), Fails("not_a_zip.zip"),
        Fails("zero_length.zip"), Fails("truncated_eocd.zip"), Fails("truncated_half.zip"),
        Fails("cd_bad_signature.zip"), Fails("cd_cut_short.zip"), Fails("cd_name_overflow.zip"),
        Fails("eocd_count_mismatch.zip"), Fails("comment_length_long.zip"),
        Lists("local_bad_signature.zip", 3, 3),
        // Two records sharing one local header: the reading fails rather than unpack one block
        // twice.
        Fails("overlap_local_header.zip"), Lists("local_name_mismatch.zip", 1, 1),
        Lists("prepended_sfx.zip", 3, 3, true), Lists("prepended_adjusted.zip", 3, 3),
        Lists("prepended_zip64.zip", 2, 2, true),
        // A directory before where the end record says (bytes cut off): a warning, not a failure.
        Lists("head_cut.zip", 3, 3, true), Lists("trailing_zeros_512.zip", 3, 3),
        Lists("trailing_zeros_unaligned.zip", 3, 3, false, true),
        // An all-zero tail ending on a multiple of 512 is padding, however many blocks it fills.
        Lists("trailing_zeros_extra_block.zip", 3, 3),
        Lists("trailing_garbage.zip", 3, 3, false, true),
        Lists("trailing_garbage_fake_eocd.zip", 3, 3, false, true),
        Lists("comment_length_short.zip", 3, 3, false, true),
        Lists("fake_eocd_in_comment.zip", 3, 3), Lists("symlink.zip", 4, 4),
        Lists("libzip-zip-in-archive-comment.zip", 1, 1),
        Lists("libzip-zip64-in-archive-comment.zip", 1, 1), Lists("libzip-zip64.zip", 1, 1),
        Fails("libzip-bogus.zip"), Fails("libzip-testfile-truncated.zip"),
        Fails("libzip-incons-eocd-magic-bad.zip"), Fails("libzip-incons-central-magic-bad.zip"),
        Fails("libzip-incons-file-count-high.zip"), Fails("libzip-incons-gap-before-eocd.zip"),
        Fails("libzip-incons-archive-comment-longer.zip"), Fails("libzip-multidisk.zip"),
        Lists("libzip-incons-archive-comment-shorter.zip", 1, 1, false, true),
        Lists("libzip-incons-cdoffset.zip", 1, 1, true),
        Lists("libzip-junk-at-start.zip", 3, 2, true),
        Lists("libzip-junk-at-end.zip", 3, 2, false, true), Lists("libzip-testdir.zip", 2, 0),
        Lists("libzip-testfile-long-comment.zip", 1, 1), Lists("libarchive-sfx.bin", 2, 2, true),
        Lists("libarchive-padded1.zip", 2, 2, true),
        Lists("libarchive-padded2.zip", 2, 2, false, true),
        Lists("libarchive-padded3.zip", 2, 2, true, true),
        Lists("libarchive-with_invalid_traditional_eocd.zip", 2, 2),
        Fails("libarchive-malformed1.zip"), Fails("libarchive-bz2_hang.zip"),
        Fails("libarchive-ppmd8_crash_1.zip"), Fails("libarchive-extra_padding.zip"),
        Fails("libarchive-encryption_header.zip"), Lists("libarchive-symlink.zip", 2, 2)),
    [](const auto& info) {
      std::string n = info.param.file;
      for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

// Names: UTF-8 when flagged, CP437 otherwise, even when the bytes happen to be valid UTF-8.
struct CorpusNames {
  const char* file;
  std::vector<std::string> names;
};
std::ostream& operator<<(std::ostream& o, const CorpusNames& c) { return o << c.file; }

class CorpusNamesTest : public ::testing::TestWithParam<CorpusNames> {};

TEST_P(CorpusNamesTest, DecodesNames) {
  if (ZipCorpus().empty()) GTEST_SKIP() << "corpus not present";
  int error = 0;
  auto src = FileByteSource::Open(ZipCorpus() / GetParam().file, error);
  ASSERT_TRUE(src);
  ZipReadResult r = ReadZipDirectory(*src);
  ASSERT_TRUE(r.ok) << r.error;
  std::vector<std::string> names;
  for (const ZipEntry& e : r.directory.entries) names.push_back(e.name);
  EXPECT_EQ(names, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusNamesTest,
    ::testing::Values(
        CorpusNames{"names_cp437.zip", {"Müller.txt", "café.txt", "Ω_╬.txt"}},
        CorpusNames{"names_utf8.zip", {"Müller.txt", "日本語.txt", "Ελληνικά/φ.txt"}},
        // Unflagged UTF-8 bytes are read as CP437, as the format defines: no guessing.
        CorpusNames{"names_utf8_noflag.zip", {"M├╝ller.txt"}},
        CorpusNames{"libzip-testfile-cp437.zip", {"üéâäàåçêëèïîìÄÅÉ"}},
        CorpusNames{"libarchive-7075_utf8_paths.zip",
                    {"File 1.txt", "File 2 - ö.txt", "File 3 - ä.txt", "File 4 - å.txt"}},
        CorpusNames{"libzip-zip-in-archive-comment.zip", {"test"}},
        CorpusNames{"libzip-zip64-in-archive-comment.zip", {"testfile.txt"}}));

// Info-ZIP's Unicode path field beside a header name in another code page (GBK here, which the
// format would read as CP437): taken while its CRC is that of the header name, as other tools do.
struct UnicodePathCase {
  const char* label;
  std::string headerName;
  std::string field;  // the field's data: version, CRC of the header name, UTF-8 name
  std::uint16_t flags = 0;
  std::string name;  // as listed
};
std::ostream& operator<<(std::ostream& o, const UnicodePathCase& c) { return o << c.label; }

const std::string kGbkName = "\xC6\xDF\xB8\xF6.txt";  // "七个.txt" in GBK
const std::string kGbkAsCp437 = "\xE2\x95\x9E\xE2\x96\x80\xE2\x95\x95\xC3\xB7.txt";  // "╞▀╕÷.txt"
const std::string kUnicodeName = "\xE4\xB8\x83\xE4\xB8\xAA.txt";                     // "七个.txt"

std::string UnicodePathData(std::uint8_t version, std::uint32_t crc, const std::string& name) {
  std::string d(1, static_cast<char>(version));
  for (int i = 0; i < 4; ++i) d += static_cast<char>((crc >> (8 * i)) & 0xFF);
  return d + name;
}
std::uint32_t CrcOf(const std::string& s) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

class UnicodePathTest : public ::testing::TestWithParam<UnicodePathCase> {};

TEST_P(UnicodePathTest, ListsTheNameOtherToolsShow) {
  const UnicodePathCase& c = GetParam();
  FixtureEntry entry{c.headerName, "data"};
  entry.flags = c.flags;
  entry.centralExtra = ExtraFieldBytes(0x7075, c.field);
  ZipReadResult r = ReadBytes(MakeZip({entry}));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.directory.entries.size(), 1u);
  EXPECT_EQ(r.directory.entries[0].name, c.name);
  EXPECT_EQ(r.directory.entries[0].rawName, c.headerName) << "the stored bytes stay as they are";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, UnicodePathTest,
    ::testing::Values(
        UnicodePathCase{"CrcOfTheHeaderName", kGbkName,
                        UnicodePathData(1, CrcOf(kGbkName), kUnicodeName), 0, kUnicodeName},
        // Renamed by a tool that left the field alone: the header's name is the newer.
        UnicodePathCase{"CrcOfAnotherName", kGbkName,
                        UnicodePathData(1, CrcOf("old.txt"), kUnicodeName), 0, kGbkAsCp437},
        UnicodePathCase{"NotUtf8", kGbkName, UnicodePathData(1, CrcOf(kGbkName), "\xC6\xDF.txt"), 0,
                        kGbkAsCp437},
        UnicodePathCase{"EmptyName", kGbkName, UnicodePathData(1, CrcOf(kGbkName), ""), 0,
                        kGbkAsCp437},
        UnicodePathCase{"UnknownVersion", kGbkName,
                        UnicodePathData(2, CrcOf(kGbkName), kUnicodeName), 0, kGbkAsCp437},
        UnicodePathCase{"FieldCutShort", kGbkName, std::string("\x01\x00\x00", 3), 0, kGbkAsCp437},
        // A header name flagged as UTF-8 is Unicode already.
        UnicodePathCase{"FlaggedUtf8HeaderName", "a.txt",
                        UnicodePathData(1, CrcOf("a.txt"), kUnicodeName), 0x0800, "a.txt"},
        // Its name goes through the same checks as any other: a folder climbing out is still
        // cut off where the entry lands.
        UnicodePathCase{"NameWithFolders", "x.txt",
                        UnicodePathData(1, CrcOf("x.txt"), "../\xC3\xBC.txt"), 0,
                        "../\xC3\xBC.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ZipDirectoryFixture, ListsFilesNotFolders) {
  std::vector<FixtureEntry> entries;
  for (const char* n : {"a.bmp", "b.bmp", "sub/c.bmp", "d.cfg", "e.txt"}) entries.push_back({n, n});
  entries.push_back({"sub/", "", false, 040755});
  ZipReadResult r = ReadBytes(MakeZip(entries));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.directory.entries.size(), 6u);
  EXPECT_EQ(r.directory.FileCount(), 5u) << "the folder entry is not a file";
}

TEST(ZipDirectoryFixture, BytesInFrontShiftTheDirectoryAndTheLocalHeaders) {
  const std::string zip = MakeZip({{"a.txt", "alpha"}, {"b.txt", "beta", true}});
  const std::string withStub = std::string(300, 'M') + zip;
  MemoryByteSource src({reinterpret_cast<const std::uint8_t*>(withStub.data()), withStub.size()});
  ZipReadResult r = ReadZipDirectory(src);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.directory.directoryShift, 300);
  for (const ZipEntry& e : r.directory.entries) {
    LocalHeaderResult l = LocateLocalHeader(src, r.directory, e);
    ASSERT_TRUE(l.ok) << e.name << ": " << l.error;
    EXPECT_EQ(l.headerStart, e.localHeaderOffset + 300) << "found where the shift puts it";
  }
}

TEST(ZipDirectoryFixture, EveryTruncationFailsOrListsConsistently) {
  // Cutting the archive anywhere must never crash nor list entries whose bytes are gone.
  const std::string zip =
      MakeZip({{"a.txt", "alpha alpha"}, {"b.txt", std::string(200, 'b'), true}});
  for (std::size_t cut = 0; cut < zip.size(); ++cut) {
    ZipReadResult r = ReadBytes(zip.substr(0, cut));
    EXPECT_FALSE(r.ok) << "an archive cut at " << cut << " of " << zip.size() << " still reads";
  }
  EXPECT_TRUE(ReadBytes(zip).ok);
}

TEST(ZipDirectoryFixture, SizesBeyondTheFileFail) {
  std::string zip = MakeZip({{"a.txt", "alpha"}});
  // Central compressed size (at 46+... of the central record): make it far larger than the file.
  const std::size_t central = zip.size() - 22 - (46 + 5);
  zip[central + 20] = '\xFF';
  zip[central + 21] = '\xFF';
  ZipReadResult r = ReadBytes(zip);
  EXPECT_FALSE(r.ok) << "an entry larger than the file must not be listed";
  EXPECT_NE(r.error.find("do not fit"), std::string::npos) << r.error;
}

// Little-endian appends for the hand-laid archives below, whose point is a layout MakeZip
// cannot express.
void Put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A stored entry's local header, with `extra` as its local extra field.
std::string LocalHeader(const std::string& name, const std::string& data, std::uint32_t crc,
                        const std::string& extra) {
  std::string h;
  Put32(h, 0x04034b50);
  Put16(h, 20);
  Put16(h, 0);  // flags
  Put16(h, 0);  // stored
  Put16(h, 0);
  Put16(h, 0);
  Put32(h, crc);
  Put32(h, static_cast<std::uint32_t>(data.size()));
  Put32(h, static_cast<std::uint32_t>(data.size()));
  Put16(h, static_cast<std::uint32_t>(name.size()));
  Put16(h, static_cast<std::uint32_t>(extra.size()));
  return h + name + extra;
}

std::string CentralRecord(const std::string& name, const std::string& data, std::uint32_t crc,
                          std::uint32_t offset) {
  std::string c;
  Put32(c, 0x02014b50);
  Put16(c, 0x0314);
  Put16(c, 20);
  Put16(c, 0);
  Put16(c, 0);
  Put16(c, 0);
  Put16(c, 0);
  Put32(c, crc);
  Put32(c, static_cast<std::uint32_t>(data.size()));
  Put32(c, static_cast<std::uint32_t>(data.size()));
  Put16(c, static_cast<std::uint32_t>(name.size()));
  Put16(c, 0);  // extra
  Put16(c, 0);  // comment
  Put16(c, 0);  // disk
  Put16(c, 0);  // internal attributes
  Put32(c, 0100644u << 16);
  Put32(c, offset);
  return c + name;
}

// One extra field of an unknown kind (0xCAFE) carrying `payload`.
std::string ExtraField(const std::string& payload) {
  std::string f;
  Put16(f, 0xCAFE);
  Put16(f, static_cast<std::uint32_t>(payload.size()));
  return f + payload;
}

// Two stored entries "a.txt" and "b.txt" of the same 4 bytes. The local extra field of "a.txt"
// holds `gap` bytes and then, when `hideSecond`, the whole local header of "b.txt": the data of
// "a.txt" then starts where that of "b.txt" does, while its central record, counted without the
// local extra field, still seems to end before the second local header.
std::string ArchiveWithLongLocalExtra(bool hideSecond, std::size_t gap) {
  const std::string data = "beta";
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  std::string zip;
  std::uint32_t second = 0;
  if (hideSecond) {
    const std::string secondHeader = LocalHeader("b.txt", data, crc, "");
    // a.txt's header (30 + 5) and the extra field's own header (4) come before the gap.
    second = static_cast<std::uint32_t>(30 + 5 + 4 + gap);
    zip = LocalHeader("a.txt", data, crc, ExtraField(std::string(gap, '\0') + secondHeader));
    zip += data;
  } else {
    zip = LocalHeader("a.txt", data, crc, ExtraField(std::string(gap, '\0'))) + data;
    second = static_cast<std::uint32_t>(zip.size());
    zip += LocalHeader("b.txt", data, crc, "") + data;
  }
  const auto directoryStart = static_cast<std::uint32_t>(zip.size());
  const std::string central =
      CentralRecord("a.txt", data, crc, 0) + CentralRecord("b.txt", data, crc, second);
  zip += central;
  Put32(zip, 0x06054b50);
  Put32(zip, 0);
  Put16(zip, 2);
  Put16(zip, 2);
  Put32(zip, static_cast<std::uint32_t>(central.size()));
  Put32(zip, directoryStart);
  Put16(zip, 0);
  return zip;
}

TEST(ZipDirectoryLayout, LocalExtraFieldThatHidesTheNextLocalHeaderIsAnOverlap) {
  const std::string zip = ArchiveWithLongLocalExtra(true, 8);
  MemoryByteSource src({reinterpret_cast<const std::uint8_t*>(zip.data()), zip.size()});
  ZipReadResult r = ReadZipDirectory(src);
  EXPECT_FALSE(r.ok) << "two entries would be unpacked from one data block";
  EXPECT_NE(r.error.find("overlap"), std::string::npos) << r.error;
  EXPECT_TRUE(r.directory.entries.empty());
}

TEST(ZipDirectoryLayout, LongLocalExtraFieldBeforeItsOwnDataIsFine) {
  const std::string zip = ArchiveWithLongLocalExtra(false, 300);
  MemoryByteSource src({reinterpret_cast<const std::uint8_t*>(zip.data()), zip.size()});
  ZipReadResult r = ReadZipDirectory(src);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.directory.entries.size(), 2u);
  for (const ZipEntry& e : r.directory.entries) {
    LocalHeaderResult l = LocateLocalHeader(src, r.directory, e);
    ASSERT_TRUE(l.ok) << e.name << ": " << l.error;
  }
}

}  // namespace
}  // namespace k38::test
