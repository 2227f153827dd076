// The install sequence where only POSIX shows it: a texture folder that is a link.

#include <gtest/gtest.h>

#include <filesystem>

#include "InstallSequenceFixture.h"

namespace k38 {
namespace {

using namespace install_test;

// A texture folder the user made a link to a shared folder elsewhere: the link is followed, the
// only way the installer ever writes outside the aircraft folder.
TEST_F(InstallSequenceTest, ALinkTheUserPlacedIsFollowed) {
  const test::ScratchDir sharedFolder;
  const fs::path shared = sharedFolder.path();
  fs::create_directory_symlink(shared, "texture.2");
  CheckAndInstall();
  EXPECT_EQ(TextureSlot, 2) << "a folder no section names is used as it is";
  EXPECT_EQ(window.status, kFinished3);
  EXPECT_TRUE(fs::is_symlink("texture.2")) << "the link stays a link";
  EXPECT_EQ(test::ReadBytes(shared / "k38_l.bmp"), "left wing");
}

}  // namespace
}  // namespace k38
