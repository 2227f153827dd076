// What a path names, as the start-up check and the component ask it: links followed, a missing
// folder on the way is a missing path, and only "nothing there" frees a name.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "PathKind.h"
#include "PipesAndDevices.h"
#include "ZipTestSupport.h"

namespace k38::fileio {
namespace {

namespace fs = std::filesystem;

struct KindCase {
  const char* name;
  // Makes what "it" is in `dir`; false where this system cannot make it.
  std::function<bool(const fs::path& it)> arrange;
  PathKind kind;
  bool taken;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

bool Link(const fs::path& target, const fs::path& it) {
  std::error_code error;
  fs::create_symlink(target, it, error);
  return !error;
}

class PathKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(PathKindTest, IsWhatThePathNames) {
  test::ScratchDir dir;
  const fs::path it = dir / "texture.1";
  if (!GetParam().arrange(it)) GTEST_SKIP() << "this system cannot make " << GetParam().name;
  EXPECT_EQ(KindOf(it), GetParam().kind);
  EXPECT_EQ(NameTaken(it), GetParam().taken);
  EXPECT_EQ(CreateFolder(it), !GetParam().taken) << "a folder is made only where nothing is";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PathKindTest,
    ::testing::Values(
        KindCase{"Nothing", [](auto&) { return true; }, PathKind::Missing, false},
        KindCase{"AFile", [](auto& it) { return test::WriteFile(it, "x"), true; }, PathKind::File,
                 true},
        KindCase{"AFolder", [](auto& it) { return fs::create_directory(it); }, PathKind::Folder,
                 true},
        KindCase{"AFifo", [](auto& it) { return test::MakeFifo(it); }, PathKind::Other, true},
        KindCase{"ALinkToAFolder",
                 [](auto& it) {
                   return fs::create_directory(it.parent_path() / "shared") &&
                          Link(it.parent_path() / "shared", it);
                 },
                 PathKind::Folder, true},
        KindCase{"ABrokenLink", [](auto& it) { return Link(it.parent_path() / "gone", it); },
                 PathKind::Missing, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathKind, AMissingFolderOnTheWayIsAMissingPath) {
  test::ScratchDir dir;
  EXPECT_EQ(KindOf(dir / "absent" / "Aircraft.cfg"), PathKind::Missing);
  EXPECT_FALSE(NameTaken(dir / "absent" / "Aircraft.cfg"));
  EXPECT_FALSE(CreateFolder(dir / "absent" / "texture.1")) << "one level only";
}

}  // namespace
}  // namespace k38::fileio
