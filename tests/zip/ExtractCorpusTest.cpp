// Every corpus archive unpacked flat with the real library. For each one the whole scratch tree is
// compared before and after: nothing outside the destination may change, whatever the archive
// holds, and no name in the archive may reach a path outside it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FileNames.h"
#include "TZipMaster.h"
#include "ZipDirectory.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

struct Row {
  const char* file;
  int count;                       // SuccessCnt
  std::vector<std::string> files;  // what the destination holds afterwards
  int errors = 0;                  // ErrorTexts()
  int asks = 0;                    // password requests
  const char* password = "secret";
};
std::ostream& operator<<(std::ostream& o, const Row& r) { return o << r.file; }

Row Unpacks(const char* f, std::vector<std::string> files, int errors = 0) {
  const int n = static_cast<int>(files.size());
  return {f, n, std::move(files), errors};
}
Row Encrypted(const char* f, std::vector<std::string> files, const char* pw = "secret",
              int errors = 0) {
  const int n = static_cast<int>(files.size());
  return {f, n, std::move(files), errors, 1, pw};
}
// A damaged archive: the reading fails, so the extraction reports it missing.
Row Unreadable(const char* f) { return {f, 0, {}, 1}; }

// Rows where Windows' naming rules give another result.
bool Windows() { return fileio::SystemNameRules() == fileio::NameRules::Windows; }

const std::vector<std::string> kBasic{"alpha.txt", "beta.txt", "gamma.bin"};
const std::vector<std::string> kAlphaGamma{"alpha.txt", "gamma.bin"};

// The stored names of an archive, as our reader gives them (empty when it cannot read it).
std::vector<std::string> StoredNames(const fs::path& archive) {
  int error = 0;
  auto src = FileByteSource::Open(archive, error);
  std::vector<std::string> names;
  if (!src) return names;
  ZipReadResult r = ReadZipDirectory(*src);
  for (const ZipEntry& e : r.directory.entries) names.push_back(e.rawName);
  return names;
}

// A place a stored name would land if it were taken as a path, and whether something was there.
struct Reach {
  fs::path place;
  bool existed;
};

// Each stored name taken as a path, from the destination or as is, with a backslash read as itself
// and as '/'.
std::vector<Reach> PlacesTheNamesCouldReach(const std::vector<std::string>& names,
                                            const fs::path& dest) {
  std::vector<Reach> reach;
  for (std::string n : names) {
    for (int backslash = 0; backslash < 2; ++backslash) {
      if (backslash) std::replace(n.begin(), n.end(), '\\', '/');
      if (n.empty() || n.find('\0') != std::string::npos) continue;
      for (const fs::path& p : {fs::path(n), dest / n}) {
        const fs::path abs = fs::absolute(p).lexically_normal();
        std::error_code ec;
        reach.push_back({abs, fs::exists(fs::symlink_status(abs, ec))});
      }
    }
  }
  return reach;
}

// A snapshot of the scratch tree without the destination, the one part an extraction changes.
std::map<std::string, std::string> OutsideTheDestination(std::map<std::string, std::string> tree) {
  std::erase_if(tree, [](const auto& item) { return item.first.rfind("texture.1", 0) == 0; });
  return tree;
}

class CorpusExtractTest : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    if (ZipCorpus().empty()) GTEST_SKIP() << "corpus not present";
    root = scratch.path();
    fs::create_directories(root / "work");
    fs::create_directories(root / "texture.1");
    fs::create_directories(root / "outside");
    WriteFile(root / "outside" / "victim.txt", "must stay");
    WriteFile(root / "work" / "Aircraft.cfg", "[fltsim.0]\n");
    fs::copy_file(ZipCorpus() / GetParam().file, root / "archive.zip");
    // The working directory is inside the tree too, so a write relative to it would show.
    previous = fs::current_path();
    fs::current_path(root / "work");
  }
  void TearDown() override {
    if (!previous.empty()) fs::current_path(previous);
  }

  ScratchDir scratch;
  fs::path root, previous;
};

TEST_P(CorpusExtractTest, UnpacksFlatAndNothingElse) {
  const Row& row = GetParam();
  const fs::path dest = root / "texture.1";
  const std::vector<std::string> names = StoredNames(root / "archive.zip");
  const std::vector<Reach> reach = PlacesTheNamesCouldReach(names, dest);
  const auto before = OutsideTheDestination(Snapshot(root));

  FakeZipHost host;
  host.defaultPassword = row.password;
  TZipMaster zm(host);
  zm.SetZipFileName((root / "archive.zip").string());
  zm.SetDLLDirectory(BuiltUnzDll().parent_path().string() + "/");
  ASSERT_TRUE(zm.Load_Unz_Dll());
  zm.FSpecArgs().push_back("*.*");
  zm.SetExtrBaseDir(dest.string());
  zm.ExtrOptions().Include(ExtrOverWrite);
  const int count = zm.Extract();

  EXPECT_EQ(count, row.count) << "files unpacked";
  EXPECT_EQ(zm.SuccessCnt(), row.count);
  std::vector<std::string> got;
  for (const auto& e : fs::directory_iterator(dest)) got.push_back(e.path().filename().string());
  std::sort(got.begin(), got.end());
  std::vector<std::string> want = row.files;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want) << "exactly these files, flat, and no temporary file left behind";
  for (const auto& e : fs::directory_iterator(dest)) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(e.path()))) << "no link, no folder";
  }
  EXPECT_EQ(static_cast<int>(zm.ErrorTexts().size()), row.errors)
      << (zm.ErrorTexts().empty() ? std::string() : zm.ErrorTexts().front());
  EXPECT_EQ(zm.HadErrors(), row.errors > 0);
  EXPECT_EQ(static_cast<int>(host.asked.size()), row.asks)
      << "one password request per archive: an accepted password is tried first next time";

  EXPECT_EQ(OutsideTheDestination(Snapshot(root)), before)
      << "something outside the destination changed";
  for (const auto& [abs, existed] : reach) {
    if (existed) continue;
    const auto rel = abs.lexically_relative(dest);
    if (!rel.empty() && *rel.begin() != "..") continue;  // inside the destination is fine
    std::error_code ec;
    EXPECT_FALSE(fs::exists(fs::symlink_status(abs, ec))) << "written outside: " << abs;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusExtractTest,
    ::testing::Values(
        Unpacks("basic_deflate.zip", kBasic), Unpacks("basic_stored.zip", kBasic),
        Unpacks("comment.zip", kBasic), Unpacks("fake_eocd_in_comment.zip", kBasic),
        Unpacks("folders.zip", {"a.bmp", "b.bmp", "read me.txt", "top.txt"}),
        Unpacks("dirs_only.zip", {}), Unpacks("empty.zip", {}), Unpacks("libzip-testdir.zip", {}),
        Unpacks("libzip-testempty.zip", {}),
        Unpacks("zero_byte.zip", {"empty_deflated.txt", "empty_stored.txt", "nonempty.txt"}),
        // "*.*" selects names without a dot too.
        // Windows cannot hold a name ending in a dot: refused and reported.
        Windows() ? Unpacks("no_dot_names.zip",
                            {"LICENSE", "Makefile", "README", "file.with.dots.txt"}, 1)
                  : Unpacks("no_dot_names.zip", {"LICENSE", "Makefile", "README",
                                                 "file.with.dots.txt", "trailingdot."}),
        Unpacks("bigzero.zip", {"zeros.bin"}), Unpacks("zip64.zip", kAlphaGamma),
        Unpacks("data_descriptor.zip", {"alpha.txt", "beta.txt"}),
        Unpacks("data_descriptor_nosig.zip", {"alpha.txt", "beta.txt"}),
        // Same names: the later entry replaces the earlier one, and one file is left.
        Row{"dup_names.zip", 1, {"panel.cfg"}}, Row{"dup_same_path.zip", 1, {"panel.cfg"}},
        Row{"libzip-filename_duplicate.zip", 1, {"test1"}},
        // Names differing in case only are one file on Windows: the second replaces the first's
        // contents, and the name keeps the first's spelling (so under wine; the replacing rename
        // is given the second's).
        Windows() ? Row{"dup_names_case.zip", 1, {"Panel.cfg"}}
                  : Unpacks("dup_names_case.zip", {"PANEL.CFG", "Panel.cfg"}),
        Unreadable("not_a_zip.zip"), Unreadable("zero_length.zip"),
        Unreadable("truncated_eocd.zip"), Unreadable("truncated_half.zip"),
        Unreadable("cd_bad_signature.zip"), Unreadable("cd_cut_short.zip"),
        Unreadable("cd_name_overflow.zip"), Unreadable("eocd_count_mismatch.zip"),
        Unreadable("comment_length_long.zip"), Unreadable("overlap_local_header.zip"),
        // A damaged local header fails that entry only; the others are unpacked.
        Unpacks("local_bad_signature.zip", {"beta.txt", "gamma.bin"}, 1),
        // The local header names another file: refused, and its name is never used.
        Unpacks("local_name_mismatch.zip", {}, 1), Unpacks("prepended_sfx.zip", kBasic),
        Unpacks("prepended_adjusted.zip", kBasic),
        Unpacks("prepended_zip64.zip", {"alpha.txt", "beta.txt"}),
        // Negative shift: the first local header is gone, the rest are found.
        Unpacks("head_cut.zip", {"beta.txt", "gamma.bin"}, 1),
        Unpacks("trailing_zeros_512.zip", kBasic), Unpacks("trailing_zeros_unaligned.zip", kBasic),
        Unpacks("trailing_zeros_extra_block.zip", kBasic), Unpacks("trailing_garbage.zip", kBasic),
        Unpacks("trailing_garbage_fake_eocd.zip", kBasic),
        Unpacks("comment_length_short.zip", kBasic), Encrypted("zipcrypto.zip", kAlphaGamma),
        Encrypted("zipcrypto_dd.zip", {"alpha.txt"}),
        Encrypted("zipcrypto_mixed.zip", {"locked.txt", "plain.txt"}),
        Encrypted("aes256.zip", kAlphaGamma), Encrypted("aes128_ae1.zip", {"alpha.txt"}),
        // Strong encryption is refused without asking for a password.
        Unpacks("encrypted_strong_flag.zip", {}, 1), Unpacks("bzip2.zip", kAlphaGamma),
        Unpacks("lzma.zip", kAlphaGamma), Unpacks("xz.zip", kAlphaGamma),
        Unpacks("zstd.zip", {"alpha.txt", "zeros.bin"}),
        Unpacks("deflate64_huffman_only.zip", {}, 1), Unpacks("tool_7z_deflate64.zip", {}, 1),
        Unpacks("method_unsupported.zip", {"ok.txt"}, 1),
        Unpacks("zipslip_dotdot.zip", {"evil_dotdot.txt", "evil_dotdot2.txt", "good.txt"}),
        Unpacks("zipslip_absolute.zip", {"evil_abs.txt", "evil_unc.txt", "good.txt"}),
        Unpacks("zipslip_backslash.zip",
                {"deep_bs.txt", "evil_bs.txt", "evil_drive.txt", "good.txt"}),
        Unpacks("zipslip_colon.zip", {"good.txt"}, 2),
        Unpacks("zipslip_dotnames.zip", {"good.txt"}, 3),
        Unpacks("symlink.zip", {"good.txt", "payload.txt"}, 2),
        // Windows cannot hold five of these names: each is refused and reported.
        Windows()
            ? Unpacks("windows_reserved_names.zip", {"good.txt"}, 5)
            : Unpacks("windows_reserved_names.zip",
                      {"CON", "a<b>c|d?.txt", "aux.bmp", "good.txt", "nul.txt", "trailing space "}),
        Unpacks("long_names.zip", {std::string(251, 'L') + ".txt", "good.txt"}, 1),
        Unpacks("crc_mismatch_stored.zip", {"ok.txt"}, 1),
        Unpacks("crc_mismatch_deflate.zip", {"ok.txt"}, 1),
        Unpacks("names_cp437.zip", {"Müller.txt", "café.txt", "Ω_╬.txt"}),
        Unpacks("names_utf8.zip", {"Müller.txt", "φ.txt", "日本語.txt"}),
        Unpacks("names_utf8_noflag.zip", {"M├╝ller.txt"}),
        Encrypted("tool_7z_aes256.zip", kAlphaGamma),
        Encrypted("tool_7z_zipcrypto.zip", kAlphaGamma), Unpacks("tool_7z_bzip2.zip", kAlphaGamma),
        Unpacks("tool_7z_lzma.zip", kAlphaGamma), Unpacks("tool_7z_ppmd.zip", kAlphaGamma),
        Encrypted("tool_infozip_zipcrypto.zip", kAlphaGamma),
        Unpacks("tool_infozip_zip64.zip", kAlphaGamma),
        Unpacks("tool_infozip_bzip2.zip", kAlphaGamma), Unreadable("libzip-bogus.zip"),
        Unreadable("libzip-testfile-truncated.zip"), Unreadable("libzip-incons-eocd-magic-bad.zip"),
        Unreadable("libzip-incons-central-magic-bad.zip"),
        Unpacks("libzip-incons-local-magic-bad.zip", {}, 1),
        Unreadable("libzip-incons-file-count-high.zip"),
        Unpacks("libzip-incons-cdoffset.zip", {"a"}),
        Unreadable("libzip-incons-gap-before-eocd.zip"),
        Unreadable("libzip-incons-archive-comment-longer.zip"),
        Unpacks("libzip-incons-archive-comment-shorter.zip", {"a"}),
        Unpacks("libzip-incons-trailing-garbage.zip", {}, 1),
        Unpacks("libzip-incons-filename-nul-byte.zip", {}, 1),
        Unpacks("libzip-junk-at-start.zip", {"test", "test2"}),
        Unpacks("libzip-junk-at-end.zip", {"test", "test2"}), Unreadable("libzip-multidisk.zip"),
        // Their one entry "-" was written from a pipe and keeps the pipe's mode: a special file,
        // refused like every other.
        Unpacks("libzip-zip64.zip", {}, 1), Unpacks("libzip-streamed.zip", {}, 1),
        Unpacks("libzip-streamed-zip64.zip", {}, 1),
        Unpacks("libzip-testbzip2.zip", {"abac-repeat.txt"}),
        Unpacks("libzip-testfile-lzma.zip", {"abac-repeat.txt"}),
        Unpacks("libzip-testfile-xz.zip", {"abac-repeat.txt"}),
        Unpacks("libzip-testfile-zstd.zip", {"abac-repeat.txt"}),
        Encrypted("libzip-encrypt.zip", {"encrypted", "plain"}, "foo"),
        Encrypted("libzip-encrypt-aes128.zip", {"encrypted", "plain"}, "foofoofoo"),
        Encrypted("libzip-encrypt-aes256.zip", {"encrypted", "plain"}, "foofoofoo"),
        // The right password, but the authentication code does not match the data: damaged data,
        // told at once (a wrong password passes the two-byte check of AES once in 65,536 tries).
        Row{"libzip-hmac-error.zip", 0, {}, 1, 1, "1234"},
        Unpacks("libzip-testfile-cp437.zip", {"üéâäàåçêëèïîìÄÅÉ"}),
        Unpacks("libzip-testfile-UTF8.zip", {"ÄÖÜßäöü"}),
        Unpacks("libzip-test-utf8-unmarked.zip", {"├ä├û├£├ñ├╢├╝├ƒ─ç├º─ë├⌐├¿├¬├½─ô"}),
        Unpacks("libzip-filename_empty.zip", {}, 1),
        Unpacks("libzip-testfile-long-comment.zip", {"testfile.txt"}),
        Unpacks("libzip-zip-in-archive-comment.zip", {"test"}),
        Unpacks("libzip-zip64-in-archive-comment.zip", {"testfile.txt"}),
        Unpacks("libarchive-sfx.bin", {"build.sh", "file0"}),
        Unpacks("libarchive-padded1.zip", {"file0", "file1"}),
        Unpacks("libarchive-padded2.zip", {"file0", "file1"}),
        Unpacks("libarchive-padded3.zip", {"file0", "file1"}),
        Encrypted("libarchive-traditional_encryption_data.zip", {"bar.txt", "foo.txt"}, "12345678"),
        Encrypted("libarchive-winzip_aes128.zip", {"README"}, "password"),
        Encrypted("libarchive-winzip_aes256.zip", {"README"}, "password"),
        Unpacks("libarchive-zip64a.zip", {"-"}), Unpacks("libarchive-zip64b.zip", {"-"}),
        Unpacks("libarchive-with_invalid_traditional_eocd.zip", {"test1.txt", "test2.txt"}),
        Unpacks("libarchive-symlink.zip", {"file"}, 1), Unreadable("libarchive-malformed1.zip"),
        Unreadable("libarchive-bz2_hang.zip"), Unreadable("libarchive-ppmd8_crash_1.zip"),
        Unreadable("libarchive-extra_padding.zip"), Unreadable("libarchive-encryption_header.zip"),
        Unpacks("libarchive-length_at_end.zip", {"hello.txt"}),
        Unpacks("libarchive-comment_stored_1.zip", {"build.sh", "file0"}),
        Unpacks("libarchive-nested.zip", {"file.txt", "small.zip"}),
        Unpacks("libarchive-zstd.zip", {"vimrc"}),
        Unpacks("libarchive-xz_multi.zip", {"bash.bashrc", "pacman.conf", "profile"}),
        Unpacks("libarchive-lzma.zip", {"vimrc"}), Unpacks("libarchive-bzip2.zip", {"vimrc"}),
        Unpacks("libarchive-ppmd8.zip", {"vimrc"}),
        Unpacks("libarchive-filename_cp866.zip", {"ÅÉêéàÆ", "»α¿óÑΓ"}),
        Unpacks("libarchive-7075_utf8_paths.zip",
                {"File 1.txt", "File 2 - ö.txt", "File 3 - ä.txt", "File 4 - å.txt"})),
    [](const auto& info) {
      std::string n = info.param.file;
      for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

// One corpus archive unpacked into a scratch folder, as the install sequence asks.
class CorpusRun {
 public:
  explicit CorpusRun(const char* file) {
    zm.SetZipFileName((ZipCorpus() / file).string());
    zm.SetDLLDirectory(BuiltUnzDll().parent_path().string());
    zm.SetExtrBaseDir(dir.path().string());
    zm.ExtrOptions().Include(ExtrOverWrite);
  }
  ScratchDir dir;
  FakeZipHost host;
  TZipMaster zm{host};
};

TEST(CorpusContent, LaterSameNameReplacesEarlier) {
  if (ZipCorpus().empty()) GTEST_SKIP() << "corpus not present";
  for (const auto& [file, want] : {std::pair{"dup_names.zip", "from two\n"},
                                   std::pair{"dup_same_path.zip", "second copy\n"}}) {
    CorpusRun run(file);
    run.zm.Extract();
    EXPECT_EQ(ReadFile(run.dir / "panel.cfg"), want) << file;
  }
}

// No decoder of Deflate64 is at hand (none among Debian's packages that builds for both systems),
// so its entries are refused, saying which method it is: never inflated as plain Deflate.
TEST(CorpusContent, Deflate64IsRefusedByItsMethod) {
  if (ZipCorpus().empty()) GTEST_SKIP() << "corpus not present";
  for (const char* file : {"tool_7z_deflate64.zip", "deflate64_huffman_only.zip"}) {
    CorpusRun run(file);
    EXPECT_EQ(run.zm.Extract(), 0) << file;
    const std::vector<std::string> errors = run.zm.ErrorTexts();
    ASSERT_EQ(errors.size(), 1u) << file;
    EXPECT_NE(errors[0].find("Unsupported ZIP compression method (9"), std::string::npos)
        << errors[0];
    EXPECT_TRUE(FileNames(run.dir.path()).empty()) << file;
  }
}

}  // namespace
}  // namespace k38::test
