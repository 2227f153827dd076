// Free space on a small file system of its own: a 4 MiB tmpfs mounted for each test (which needs
// the right to mount; without it the tests say so and skip). A bomb is refused before a byte is
// written, and a disk that fills during the run is told once, with its reason.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "ExtractFixture.h"
#include "UnzDll.h"

namespace k38::test {
namespace {

class SmallFileSystem : public ExtractFixture {
 protected:
  void SetUp() override {
    ExtractFixture::SetUp();
    small = dir / "small";
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m") != 0) {
      GTEST_SKIP() << "mounting a small file system needs the right to mount ("
                   << std::strerror(errno) << ")";
    }
    mounted = true;
    dest = small / "texture.1";
    fs::create_directory(dest);
  }
  void TearDown() override {
    if (mounted) ::umount2(small.c_str(), MNT_DETACH);
  }

  std::uint64_t Free() const {
    struct statvfs s {};
    ::statvfs(small.c_str(), &s);
    return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
  }

  // Takes the rest of the small file system, as another program writing to the disk would.
  void FillUp() const {
    const int fd = ::open((small / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(std::size_t{64} * 1024, 'f');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }

  // A deflated run of zeros: a few KiB in the archive, `mib` MiB unpacked.
  static FixtureEntry Bomb(std::size_t mib) {
    return {"k38_t.bmp", std::string(mib << 20, '\0'), true};
  }

  fs::path small;
  bool mounted = false;
};

TEST_F(SmallFileSystem, ABombIsRefusedBeforeAByteIsWritten) {
  Prepare(MakeZip({Bomb(16), {"small.txt", "x"}}));
  const std::uint64_t before = Free();
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_EQ(Free(), before) << "not a byte written";
  EXPECT_TRUE(fs::is_empty(dest));
  EXPECT_EQ(host.shown, (std::vector<std::string>{"Not enough free space on the drive of " +
                                                  dest.string() + ": the livery needs 17 MB, " +
                                                  std::to_string(before >> 20) + " MB are free."}));
  EXPECT_TRUE(zm.HadErrors()) << "the run counts as failed";
}

TEST_F(SmallFileSystem, OnlyTheSelectedEntriesAreCounted) {
  Prepare(MakeZip({Bomb(16), {"small.txt", "x"}}));
  zm.FSpecArgs() = {"*.txt"};
  EXPECT_EQ(zm.Extract(), 1) << "the bomb is not asked for, so it takes no room";
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(SmallFileSystem, TheLibraryRefusesABombOnItsOwn) {
  const std::string archive = (dir / "files.zip").string();
  WriteFile(archive, MakeZip({Bomb(16)}));
  void* handle = ::dlopen(BuiltUnzDll().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  auto exec = reinterpret_cast<UnzDllExecFn>(::dlsym(handle, "UnzDllExec"));
  const std::string destination = dest.string();
  std::vector<std::string> messages;
  UnzExecRecord record{};
  record.size = sizeof record;
  record.version = UNZ_RECORD_VERSION;
  record.archivePath = archive.c_str();
  record.destination = destination.c_str();
  record.callback = [](UnzCallbackData* d, void* user) -> int32_t {
    if (d->kind == UNZ_CB_MESSAGE) static_cast<std::vector<std::string>*>(user)->push_back(d->text);
    return UNZ_REPLY_CONTINUE;
  };
  record.user = &messages;
  const std::uint64_t before = Free();
  EXPECT_EQ(exec(&record), UNZ_ERR_NO_SPACE);
  EXPECT_EQ(Free(), before);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("only " + std::to_string(before) + " bytes are free"),
            std::string::npos)
      << messages[0];
  ::dlclose(handle);
}

TEST_F(SmallFileSystem, ADiskThatFillsDuringTheRunIsToldOnceWithItsReason) {
  std::mt19937 gen(9);
  std::string noise(1 << 20, '\0');
  for (char& ch : noise) ch = static_cast<char>(gen());
  Prepare(MakeZip({{"a.bin", noise}, {"b.bin", noise}, {"c.bin", noise}}));
  host.onPump = [&](int pump) {
    if (pump == 1) FillUp();  // after the check, before the first byte
  };
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_TRUE(fs::is_empty(dest)) << "no partial file";
  EXPECT_EQ(zm.ErrorTexts().size(), 3u);
  EXPECT_EQ(host.shown, (std::vector<std::string>{
                            "Could not unpack a.bin: it cannot be written (No space left on "
                            "device). 2 more entries were not unpacked."}));
}

}  // namespace
}  // namespace k38::test
