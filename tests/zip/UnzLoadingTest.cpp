// Loading the unzip library: from the data folder, by the system's search, or not at all.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Library.h"
#include "TZipMaster.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

bool OnLibraryPathRun() { return std::getenv("K38_UNZDLL_ON_LIBRARY_PATH") != nullptr; }

// The component still holds the library, so loading it again reaches the same copy and its count.
int ExecCalls(const fs::path& fake) {
  std::string error;
  const fileio::Library library = fileio::Library::Load(fake.string(), error);
  auto calls = library.Entry<int32_t (*)()>("FakeUnzExecCalls");
  return calls != nullptr ? calls() : -1;
}

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(data());
    fs::create_directory(dir / "texture.1");
    WriteFile(dir / "files.zip", MakeZip({{"a.txt", "alpha"}}));
    zm.SetZipFileName((dir / "files.zip").string());
    zm.SetDLLDirectory(data().string() + "/");
    zm.SetExtrBaseDir((dir / "texture.1").string());
  }
  fs::path data() const { return dir / "k38-plov-data"; }
  fs::path placed() const { return data() / "UNZDLL.DLL"; }

  ScratchDir dir;
  FakeZipHost host;
  TZipMaster zm{host};
};

TEST_F(LoadingTest, FromTheDataFolder) {
  fs::copy_file(BuiltUnzDll(), placed());
  EXPECT_TRUE(zm.Load_Unz_Dll());
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(zm.UnzVers(), 160);
  EXPECT_EQ(zm.Extract(), 1);
  EXPECT_EQ(ReadFile(dir / "texture.1" / "a.txt"), "alpha");
}

TEST_F(LoadingTest, MissingIsReportedAtLoadAndAgainAtExtraction) {
  if (OnLibraryPathRun()) GTEST_SKIP() << "the library is on the search path in this run";
  EXPECT_FALSE(zm.Load_Unz_Dll());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("UNZDLL.DLL"), std::string::npos) << host.shown[0];
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_EQ(host.shown.size(), 2u) << "the extraction tries once more and reports it again";
  EXPECT_TRUE(zm.HadErrors());
  EXPECT_TRUE(FileNames(dir / "texture.1").empty());
}

TEST_F(LoadingTest, UnloadableFileInTheDataFolderIsNotReplacedBySearch) {
  WriteFile(placed(), "this is not a shared library");
  EXPECT_FALSE(zm.Load_Unz_Dll());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find(placed().string()), std::string::npos)
      << "the message names the file that failed: " << host.shown[0];
}

struct FakeCase {
  const char* variant;
  std::vector<const char*> missing;  // entry points reported at load
};
std::ostream& operator<<(std::ostream& o, const FakeCase& c) { return o << c.variant; }

class FakeLibraryTest : public LoadingTest, public ::testing::WithParamInterface<FakeCase> {};

TEST_P(FakeLibraryTest, ReportsWhatIsMissingAndNeverCallsIt) {
  const FakeCase& c = GetParam();
  fs::copy_file(FakeUnzDll(c.variant), placed());
  EXPECT_TRUE(zm.Load_Unz_Dll()) << "a library lacking entry points stays loaded";
  ASSERT_EQ(host.shown.size(), c.missing.size());
  for (std::size_t i = 0; i < c.missing.size(); ++i) {
    EXPECT_NE(host.shown[i].find(c.missing[i]), std::string::npos) << host.shown[i];
  }
  EXPECT_TRUE(zm.Load_Unz_Dll()) << "loading again does nothing";
  EXPECT_EQ(host.shown.size(), c.missing.size()) << "each missing entry point is told once";

  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_EQ(zm.SuccessCnt(), 0);
  EXPECT_EQ(host.shown.size(), c.missing.size() + 1) << "the extraction reports its failure";
  EXPECT_TRUE(zm.HadErrors());
  EXPECT_EQ(ExecCalls(placed()), 0) << "UnzDllExec must not be called";
}

INSTANTIATE_TEST_SUITE_P(
    Variants, FakeLibraryTest,
    ::testing::Values(FakeCase{"noexec", {"\"UnzDllExec\""}},
                      // Without a version we cannot know the record it expects.
                      FakeCase{"noversion", {"\"GetUnzDllVersion\""}},
                      FakeCase{"neither", {"\"UnzDllExec\"", "\"GetUnzDllVersion\""}},
                      // 1.51 is older than 1.52: it is never handed the destination.
                      FakeCase{"old", {}}),
    [](const auto& info) { return std::string(info.param.variant); });

/// Runs only in its own ctest entry, with the built library's folder on LD_LIBRARY_PATH.
TEST(UnzLoadingOnLibraryPath, LoadsByPlainNameWhenTheDataFolderHasNone) {
  if (!OnLibraryPathRun()) GTEST_SKIP() << "needs the library folder on LD_LIBRARY_PATH";
  ScratchDir dir;
  fs::create_directory(dir / "k38-plov-data");
  fs::create_directory(dir / "out");
  WriteFile(dir / "files.zip", MakeZip({{"a.txt", "alpha"}, {"b.txt", "beta", true}}));
  FakeZipHost host;
  TZipMaster zm(host);
  zm.SetZipFileName((dir / "files.zip").string());
  zm.SetDLLDirectory((dir / "k38-plov-data").string());
  ASSERT_TRUE(zm.Load_Unz_Dll()) << (host.shown.empty() ? "" : host.shown[0]);
  EXPECT_TRUE(host.shown.empty());
  zm.SetExtrBaseDir((dir / "out").string());
  EXPECT_EQ(zm.Extract(), 2);
  EXPECT_EQ(FileNames(dir / "out"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

}  // namespace
}  // namespace k38::test
