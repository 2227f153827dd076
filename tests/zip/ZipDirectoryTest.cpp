// The directory reader on the corpus and on archives made here.

#include <gtest/gtest.h>

#include "ZipDirectory.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

ZipReadResult ReadBytes(const std::string& bytes) {
  MemoryByteSource src({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return ReadZipDirectory(src);
}

/// What the reader must make of one corpus archive. `entries` counts folders, `files` does not.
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
        Lists("empty.zip", 0, 0), Lists("libzip-testempty.zip", 0, 0),
        Fails("not_a_zip.zip"), Fails("zero_length.zip"), Fails("truncated_eocd.zip"),
        Fails("truncated_half.zip"), Fails("cd_bad_signature.zip"), Fails("cd_cut_short.zip"),
        Fails("cd_name_overflow.zip"), Fails("eocd_count_mismatch.zip"),
        Fails("comment_length_long.zip"), Lists("local_bad_signature.zip", 3, 3),
        // Two records sharing one local header: the reading fails rather than unpack one block twice.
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
        Lists("libzip-incons-cdoffset.zip", 1, 1, true), Lists("libzip-junk-at-start.zip", 3, 2, true),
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

/// Names: UTF-8 when flagged, CP437 otherwise, even when the bytes happen to be valid UTF-8.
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
  const std::string zip = MakeZip({{"a.txt", "alpha alpha"}, {"b.txt", std::string(200, 'b'), true}});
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

}  // namespace
}  // namespace k38::test
