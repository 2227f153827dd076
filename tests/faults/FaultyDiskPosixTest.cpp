// A disk that loses what is written to it: ext2 on a loop device whose image lies on a full tmpfs,
// so write() succeeds and the data fails later, at write-back. The install sequence unpacks a
// livery of 300 files of 16 KiB into a texture folder on it (a link from the aircraft's folder,
// whose Aircraft.cfg stays on a sound disk), on one thread and on 2, 4 and 8 workers. Whatever
// the number of workers, no file may be named that does not hold its bytes on the disk, every
// entry not unpacked must be reported with the system's reason, and the final texts must say
// that the install failed.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ExtractFixture.h"
#include "FakeMainWindow.h"
#include "InstallSequence.h"
#include "LoopDisk.h"
#include "ProgramState.h"
#include "ScratchFolder.h"
#include "SeamLibrary.h"
#include "StartupCheck.h"
#include "TZipMaster.h"

namespace k38::test {
namespace {

constexpr int kFiles = 300;
constexpr std::size_t kFileBytes = std::size_t{16} * 1024;

class BoxedHost : public FakeZipHost {
 public:
  void ShowComponentMessage(const std::string& text) override {
    FakeZipHost::ShowComponentMessage(text);
    boxes.push_back("component: " + text);
  }
  std::vector<std::string> boxes;
};

bool HasSystemReason(const std::string& text) {
  for (const int error : {ENOSPC, EIO}) {
    if (text.find(std::string("(") + std::strerror(error) + ")") != std::string::npos) return true;
  }
  return false;
}

class FaultyDiskTest : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    std::string refusal;
    disk = LoopDisk::Make(folder.path() / "faulty", LoopDisk::Layout{}, refusal);
    if (!disk) {
      if (LoopDisksRequired()) FAIL() << "a loop disk is needed here: " << refusal;
      GTEST_SKIP() << "no loop disk: " << refusal;
    }
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "k38_" + std::to_string(1000 + i) + ".dds";
      livery[name] = RandomBytes(kFileBytes, static_cast<unsigned>(i));
    }
    std::vector<FixtureEntry> entries;
    for (const auto& [name, bytes] : livery)
      entries.push_back({name, bytes, entries.size() % 2 == 0});
    fs::create_directory("k38-plov-data");
    WriteBytes("k38-plov-data/k38-plov_files.zip", MakeZip(entries));
    fs::copy_file(SeamUnzDll(), "k38-plov-data/UNZDLL.DLL");
    disk->FillStore();
    ExpectTheDiskLosesData();
  }

  // Without this the test would pass on a sound disk and prove nothing.
  void ExpectTheDiskLosesData() const {
    const fs::path probe = disk->Root() / "probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string bytes(kFileBytes, 'p');
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()))
        << "the write itself succeeds";
    EXPECT_NE(::fdatasync(fd), 0) << "the disk must fail the write-back";
    ::close(fd);
    EXPECT_EQ(LoopDisk::ReadFromDisk(probe), std::string(kFileBytes, '\0'))
        << "what failed to reach the disk reads as zeros once dropped from the cache";
    fs::remove(probe);
  }

  // One install, as a user starts it, into a texture folder of its own on the disk.
  void InstallAndCheck(int round) const;

  ScratchFolder folder;
  std::unique_ptr<LoopDisk> disk;
  std::map<std::string, std::string> livery;
};

void FaultyDiskTest::InstallAndCheck(int round) const {
  SCOPED_TRACE("install " + std::to_string(round));
  const fs::path textures = disk->Root() / ("textures" + std::to_string(round));
  fs::create_directory(textures);
  fs::remove("texture.1");
  fs::create_directory_symlink(textures, "texture.1");
  WriteBytes("Aircraft.cfg", "[fltsim.0]\r\ntitle=Tollamar K-38\r\nsim=k38tc\r\n");
  FakeMainWindow window;
  BoxedHost host;
  TZipMaster zip{host};
  RunStartupCheck(window);
  ASSERT_TRUE(window.installEnabled) << window.status;
  ASSERT_EQ(TextureSlot, 1);
  RunInstallSequence(window, zip);

  int named = 0;
  std::vector<std::string> lost;
  for (const auto& e : fs::directory_iterator(textures)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".k38unz-", 0) == 0) continue;  // never counted, and removed by the next run
    ++named;
    if (LoopDisk::ReadFromDisk(e.path()) != livery.at(name)) lost.push_back(name);
  }
  EXPECT_EQ(lost.size(), 0u) << named << " files named, of which " << lost.size()
                             << " do not hold their bytes on the disk, the first: "
                             << (lost.empty() ? "" : lost.front());
  EXPECT_EQ(zip.SuccessCnt(), named) << "the count is what was named";

  std::map<std::string, std::string> reported;
  for (const TZipMessage& m : zip.Messages()) {
    if (m.level == TZipMessageLevel::Error && !m.entry.empty()) reported[m.entry] = m.text;
  }
  int unreported = 0;
  for (const auto& [name, bytes] : livery) {
    if (fs::exists(textures / name)) continue;
    const auto it = reported.find(name);
    if (it == reported.end() || !HasSystemReason(it->second)) ++unreported;
  }
  EXPECT_EQ(unreported, 0) << "every entry not unpacked is told, with the system's reason";
  ASSERT_FALSE(host.boxes.empty()) << "the window says which files failed";
  EXPECT_EQ(host.boxes.front().rfind("component: Could not unpack ", 0), 0u) << host.boxes.front();
  EXPECT_TRUE(HasSystemReason(host.boxes.front())) << host.boxes.front();

  const std::string final = "Install failed --> Files extracted: " + std::to_string(named);
  EXPECT_EQ(window.status, final);
  std::string lastBox;
  for (const FakeMainWindow::Call& c : window.calls) {
    if (c.op == FakeMainWindow::Op::ShowMessage) lastBox = c.text;
  }
  EXPECT_EQ(lastBox, final) << "the final message box";
}

// Which worker's flush meets the disk's error first is the threads' timing: several installs,
// so that an error one flush takes from another shows in one of them.
TEST_P(FaultyDiskTest, NoFileIsNamedThatTheDiskDoesNotHold) {
  const FixedWorkers workers("k38-plov-data/UNZDLL.DLL", GetParam());
  for (int round = 0; round < 8; ++round) InstallAndCheck(round);
}

INSTANTIATE_TEST_SUITE_P(Workers, FaultyDiskTest, ::testing::Values(1u, 2u, 4u, 8u),
                         [](const auto& info) {
                           return info.param == 1 ? std::string("OneThread")
                                                  : std::to_string(info.param) + "Workers";
                         });

}  // namespace
}  // namespace k38::test
