// The unpacking rules on archives made here: flat, replace, keep, failures that destroy nothing, a
// missing destination, progress, and the library's C boundary. (Links and a refused write:
// ExtractRulesPosixTest.cpp.)

#include <stdexcept>

#include "ExtractFixture.h"
#include "Library.h"
#include "UnzDll.h"

namespace k38::test {
namespace {

using RulesTest = ExtractFixture;

TEST_F(RulesTest, SubfoldersAreFlattened) {
  Prepare(MakeZip({{"tex/a.bmp", "A"}, {"tex/sub/b.bmp", "B", true}, {"docs/read me.txt", "R"}}));
  EXPECT_EQ(zm.Extract(), 3);
  EXPECT_EQ(FileNames(dest), (std::vector<std::string>{"a.bmp", "b.bmp", "read me.txt"}));
  EXPECT_FALSE(fs::exists(dest / "tex")) << "no folder is recreated without ExtrDirNames";
  EXPECT_FALSE(zm.HadErrors());
}

TEST_F(RulesTest, OverwriteReplacesAnExistingFile) {
  WriteFile(dest / "a.txt", "old");
  Prepare(MakeZip({{"a.txt", "new"}}));
  EXPECT_EQ(zm.Extract(), 1);
  EXPECT_EQ(ReadFile(dest / "a.txt"), "new");
}

TEST_F(RulesTest, WithoutOverwriteExistingFilesAreKept) {
  WriteFile(dest / "a.txt", "old");
  Prepare(MakeZip({{"a.txt", "new"}, {"b.txt", "bee"}}));
  zm.ExtrOptions().Exclude(ExtrOverWrite);
  EXPECT_EQ(zm.Extract(), 1) << "only the file that was not there";
  EXPECT_EQ(ReadFile(dest / "a.txt"), "old");
  EXPECT_EQ(ReadFile(dest / "b.txt"), "bee");
  EXPECT_FALSE(zm.HadErrors()) << "keeping a file was asked for; it is not an error";
  ASSERT_EQ(zm.Messages().size(), 1u);
  EXPECT_EQ(zm.Messages()[0].level, TZipMessageLevel::Warning);
  EXPECT_TRUE(host.shown.empty()) << "the library's messages are kept, not shown";
}

TEST_F(RulesTest, ADamagedEntryLeavesTheOldFileAndGoesOn) {
  std::string zip = MakeZip({{"a.txt", "alpha alpha alpha"}, {"b.txt", "beta"}});
  zip[30 + 5 + 3] ^= 0x20;  // a data byte of the stored a.txt: its CRC no longer matches
  WriteFile(dest / "a.txt", "old");
  Prepare(zip);
  EXPECT_EQ(zm.Extract(), 1);
  EXPECT_EQ(ReadFile(dest / "a.txt"), "old") << "a failed entry destroys nothing";
  EXPECT_EQ(ReadFile(dest / "b.txt"), "beta") << "the next entry is still unpacked";
  EXPECT_TRUE(Leftovers(dest).empty()) << "no partial file is left";
  ASSERT_EQ(zm.ErrorTexts().size(), 1u);
  EXPECT_NE(zm.ErrorTexts()[0].find("\"a.txt\""), std::string::npos) << zm.ErrorTexts()[0];
}

TEST_F(RulesTest, AMissingDestinationUnpacksNothingAnywhere) {
  Prepare(MakeZip({{"a.txt", "alpha"}}));
  fs::create_directory(dir / "work");
  WriteFile(dir / "texture.2", "a file, not a folder");
  const fs::path previous = fs::current_path();
  fs::current_path(dir / "work");
  for (const char* target : {"texture.9", "texture.2", ""}) {
    host.shown.clear();
    zm.SetExtrBaseDir(target[0] ? (dir / target).string() : "");
    EXPECT_EQ(zm.Extract(), 0) << target;
    ASSERT_EQ(host.shown.size(), 1u) << target;
    EXPECT_NE(host.shown[0].find("destination folder"), std::string::npos) << host.shown[0];
    EXPECT_TRUE(zm.HadErrors());
  }
  fs::current_path(previous);
  EXPECT_TRUE(fs::is_empty(dir / "work")) << "never the working directory instead";
  EXPECT_TRUE(fs::is_empty(dest));
}

TEST_F(RulesTest, AMissingOrForgottenArchiveIsReported) {
  Prepare(MakeZip({{"a.txt", "alpha"}}));
  zm.SetZipFileName((dir / "absent.zip").string());
  EXPECT_EQ(zm.Extract(), 0);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("absent.zip"), std::string::npos) << host.shown[0];
  WriteFile(dir / "bad.zip", "garbage");
  zm.SetZipFileName((dir / "bad.zip").string());
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_EQ(host.shown.size(), 3u) << "the reading failure, then the missing archive";
}

TEST_F(RulesTest, AnArchiveDamagedAfterListingIsShownByTheComponent) {
  Prepare(MakeZip({{"a.txt", "alpha"}}));
  WriteFile(dir / "files.zip", "replaced by something that is no archive at all");
  EXPECT_EQ(zm.Extract(), 0);
  ASSERT_EQ(host.shown.size(), 1u) << "a run that cannot start is the component's failure";
  EXPECT_NE(host.shown[0].find("files.zip"), std::string::npos) << host.shown[0];
  EXPECT_EQ(zm.ErrorTexts().size(), 1u) << "and it is kept once";
}

TEST_F(RulesTest, PatternsSelect) {
  Prepare(MakeZip({{"a.bmp", "A"}, {"b.cfg", "B"}, {"tex/c.BMP", "C"}}));
  zm.FSpecArgs() = {"*.bmp"};
  EXPECT_EQ(zm.Extract(), 2);
  EXPECT_EQ(FileNames(dest), (std::vector<std::string>{"a.bmp", "c.BMP"}));
}

TEST_F(RulesTest, VerboseKeepsAnInformationPerFile) {
  Prepare(MakeZip({{"a.txt", "A"}, {"b.txt", "B"}}));
  zm.SetVerbose(true);
  EXPECT_EQ(zm.Extract(), 2);
  ASSERT_EQ(zm.Messages().size(), 2u);
  EXPECT_EQ(zm.Messages()[0].level, TZipMessageLevel::Info);
  EXPECT_EQ(zm.Messages()[0].entry, "a.txt");
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(RulesTest, ProgressAtLeastEvery64KiBAndBetweenEntries) {
  const std::size_t size = std::size_t{1024} * 1024;
  Prepare(MakeZip(
      {{"stored.bin", RandomBytes(size, 2)}, {"packed.bin", std::string(size, 'z'), true}}));
  bool partialSeen = false;
  host.onPump = [&](int) {
    // While a file is being unpacked, its name must not show a partial file.
    if (fs::exists(dest / "packed.bin") && fs::file_size(dest / "packed.bin") != size)
      partialSeen = true;
  };
  EXPECT_EQ(zm.Extract(), 2);
  EXPECT_GE(host.pumps, 2 * 16 + 2) << "one pump per 64 KiB written, and one between entries";
  EXPECT_FALSE(partialSeen);
}

TEST_F(RulesTest, AnExceptionFromTheHostStopsTheRunAndIsPassedOn) {
  Prepare(MakeZip({{"one.bin", RandomBytes(std::size_t{512} * 1024, 3)}, {"two.txt", "2"}}));
  host.onPump = [](int pump) {
    if (pump == 3) throw std::runtime_error("window closed");
  };
  EXPECT_THROW(zm.Extract(), std::runtime_error);
  EXPECT_TRUE(FileNames(dest).empty()) << "the run stopped and left nothing half-written";
  EXPECT_TRUE(Leftovers(dest).empty());
}

TEST_F(RulesTest, EmptyArchiveUnpacksNothingWithoutErrors) {
  Prepare(MakeZip({}));
  EXPECT_EQ(zm.Count(), 0);
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_FALSE(zm.HadErrors());
}

/// The C boundary itself, as any caller could use it.
class BoundaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    library = fileio::Library::Load(BuiltUnzDll().string(), error);
    ASSERT_TRUE(library.IsLoaded()) << error;
    exec = library.Entry<UnzDllExecFn>("UnzDllExec");
    ASSERT_NE(exec, nullptr);
  }
  static int32_t Collect(UnzCallbackData* d, void* user) {
    if (d->kind == UNZ_CB_MESSAGE) static_cast<std::vector<std::string>*>(user)->push_back(d->text);
    return UNZ_REPLY_CONTINUE;
  }
  UnzExecRecord Record(const std::string& archive, const std::string& destination) {
    archivePath = archive;
    destinationPath = destination;
    UnzExecRecord r{};
    r.size = sizeof r;
    r.version = UNZ_RECORD_VERSION;
    r.archivePath = archivePath.c_str();
    r.destination = destinationPath.c_str();
    r.callback = &Collect;
    r.user = &messages;
    return r;
  }

  fileio::Library library;
  UnzDllExecFn exec = nullptr;
  std::string archivePath, destinationPath;
  std::vector<std::string> messages;
  ScratchDir dir;
};

TEST_F(BoundaryTest, RefusesRecordsItDoesNotKnow) {
  EXPECT_EQ(exec(nullptr), UNZ_ERR_RECORD);
  UnzExecRecord r = Record("a.zip", dir.path().string());
  r.size = 8;
  EXPECT_EQ(exec(&r), UNZ_ERR_RECORD) << "a record smaller than the first layout";
  r = Record("a.zip", dir.path().string());
  r.version = 0;
  EXPECT_EQ(exec(&r), UNZ_ERR_RECORD);
  r = Record("a.zip", dir.path().string());
  r.patternCount = 2;
  EXPECT_EQ(exec(&r), UNZ_ERR_RECORD) << "patterns counted but not given";
}

TEST_F(BoundaryTest, SaysWhyARunCannotStart) {
  UnzExecRecord r = Record((dir / "absent.zip").string(), dir.path().string());
  EXPECT_EQ(exec(&r), UNZ_ERR_ARCHIVE);
  ASSERT_EQ(messages.size(), 1u);
  WriteFile(dir / "a.zip", MakeZip({{"a.txt", "A"}}));
  r = Record((dir / "a.zip").string(), (dir / "nowhere").string());
  EXPECT_EQ(exec(&r), UNZ_ERR_DESTINATION);
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(BoundaryTest, WorksWithoutACallback) {
  WriteFile(dir / "a.zip", MakeZip({{"a.txt", "A"}, {"b.txt", "B", true}}));
  fs::create_directory(dir / "out");
  UnzExecRecord r = Record((dir / "a.zip").string(), (dir / "out").string());
  r.callback = nullptr;
  EXPECT_EQ(exec(&r), 2);
}

}  // namespace
}  // namespace k38::test
