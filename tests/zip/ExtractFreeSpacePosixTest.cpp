// Free space on a small file system of its own: a tmpfs of 4 MiB (16 MiB for re-installs)
// mounted for each test (which needs the right to mount; without it the tests say so and skip). A
// bomb is refused before a byte is written, and a disk that fills during the run is told once,
// with its reason. The check counts what files take (whole pages on tmpfs, and their records),
// and what the files a run replaces give back.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ExtractFixture.h"
#include "UnzDll.h"

namespace k38::test {
namespace {

class SmallFileSystem : public ExtractFixture {
 protected:
  explicit SmallFileSystem(std::string size = "4m") : size_("size=" + std::move(size)) {}

  void SetUp() override {
    ExtractFixture::SetUp();
    small = dir / "small";
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size_.c_str()) != 0) {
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

  // Takes all but `bytes` (whole pages) of what is free, as other programs' files would.
  void LeaveFree(std::uint64_t bytes) const {
    ASSERT_GE(Free(), bytes);
    WriteFile(small / "others", std::string(Free() - bytes, 'o'));
    ASSERT_EQ(Free(), bytes);
  }

  // A deflated run of zeros: a few KiB in the archive, `mib` MiB unpacked.
  static FixtureEntry Bomb(std::size_t mib) {
    return {"k38_t.bmp", std::string(mib << 20, '\0'), true};
  }

  fs::path small;
  bool mounted = false;

 private:
  std::string size_;
};

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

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

// A byte takes a page and a record: 3,000 one-byte files need far more than 1 MiB, and are
// refused before one is written (counted in bytes, they passed, and 256 of them landed).
TEST_F(SmallFileSystem, ManyTinyFilesAreCountedInPages) {
  std::vector<FixtureEntry> tiny;
  for (int i = 0; i < 3000; ++i) tiny.push_back({"t" + std::to_string(i) + ".txt", "x", false});
  Prepare(MakeZip(tiny));
  LeaveFree(kMiB);
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_EQ(Free(), kMiB) << "not a byte written";
  EXPECT_TRUE(fs::is_empty(dest));
  // 3,000 times a 4 KiB page and a 1 KiB record: 15,360,000 bytes.
  EXPECT_EQ(host.shown,
            (std::vector<std::string>{"Not enough free space on the drive of " + dest.string() +
                                      ": the livery needs 15 MB, 1 MB are free."}));
}

// The same livery of 8 MiB unpacked over itself with 5 MiB free: every file replaces its old
// copy, so the run needs no more room than one file at a time, and goes through; as few large
// files, and as many small ones (which the library would otherwise unpack on workers, keeping
// finished files in batches before they replace the old ones).
struct Reinstall {
  const char* name;
  int files;
};

void PrintTo(const Reinstall& c, std::ostream* os) { *os << c.name; }

class ReinstallOverItself : public SmallFileSystem,
                            public ::testing::WithParamInterface<Reinstall> {
 protected:
  ReinstallOverItself() : SmallFileSystem("16m") {}
};

TEST_P(ReinstallOverItself, FitsInTheRoomTheOldFilesGiveBack) {
  const int files = GetParam().files;
  std::vector<FixtureEntry> livery;
  for (int i = 0; i < files; ++i) {
    livery.push_back(
        {"k38_" + std::to_string(i) + ".bmp",
         RandomBytes(8 * kMiB / static_cast<std::size_t>(files), static_cast<unsigned>(i)), false});
  }
  Prepare(MakeZip(livery));
  ASSERT_EQ(zm.Extract(), files) << "the first install";
  for (const auto& entry : fs::directory_iterator(dest)) {
    fs::last_write_time(entry.path(), fs::file_time_type{});  // old files, to tell them apart
  }
  LeaveFree(5 * kMiB);

  EXPECT_EQ(zm.Extract(), files);
  EXPECT_TRUE(host.shown.empty()) << host.shown.front();
  EXPECT_FALSE(zm.HadErrors());
  for (const FixtureEntry& e : livery) {
    EXPECT_NE(fs::last_write_time(dest / e.name), fs::file_time_type{}) << e.name << " replaced";
    EXPECT_EQ(ReadFile(dest / e.name), e.data);
  }
  EXPECT_TRUE(Leftovers(dest).empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, ReinstallOverItself,
                         ::testing::Values(Reinstall{"four_files_of_2_mib", 4},
                                           Reinstall{"64_files_of_128_kib", 64}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k38::test
