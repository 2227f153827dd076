#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "LoopDisk.h"

extern char** environ;

namespace k38::test {
namespace {

namespace fs = std::filesystem;

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Runs a program found on PATH; false with `output` holding what it said, or why it did not run.
bool Run(std::vector<std::string> args, std::string& output) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    output = SystemError("pipe");
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  const Descriptor reading(out[0]);
  if (spawned != 0) {
    output = args[0] + " cannot be started: " + std::strerror(spawned);
    return false;
  }
  char buffer[4096];
  for (ssize_t got; (got = ::read(reading.get(), buffer, sizeof buffer)) != 0;) {
    if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
    if (got < 0 && errno != EINTR) break;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A free loop device bound to `image`, open (its descriptor returned, -1 on failure, and its name
// in `device`); it lets go of the image by itself once it is closed and unmounted (autoclear).
// Another process may take the device we were offered: then ask again.
int AttachLoop(const fs::path& image, std::string& device, std::string& refusal) {
  const Descriptor control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
  if (control.get() < 0) {
    refusal = SystemError("no loop devices (/dev/loop-control)");
    return -1;
  }
  const Descriptor backing(::open(image.c_str(), O_RDWR | O_CLOEXEC));
  if (backing.get() < 0) {
    refusal = SystemError("the image cannot be opened");
    return -1;
  }
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int n = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
    if (n < 0) {
      refusal = SystemError("no free loop device");
      return -1;
    }
    device = "/dev/loop" + std::to_string(n);
    Descriptor loop(::open(device.c_str(), O_RDWR | O_CLOEXEC));
    if (loop.get() < 0) {
      refusal = SystemError(device + " cannot be opened");
      return -1;
    }
    loop_config config{};
    config.fd = static_cast<std::uint32_t>(backing.get());
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (::ioctl(loop.get(), LOOP_CONFIGURE, &config) == 0) return loop.release();
    if (errno != EBUSY) {
      refusal = SystemError("the loop device refuses the image");
      return -1;
    }
  }
  refusal = "every loop device offered was taken by another process";
  return -1;
}

}  // namespace

std::unique_ptr<LoopDisk> LoopDisk::Make(const fs::path& folder, const Layout& layout,
                                         std::string& refusal) {
  std::unique_ptr<LoopDisk> disk(new LoopDisk);
  disk->store_ = folder / "store";
  disk->root_ = folder / "disk";
  fs::create_directories(disk->store_);
  fs::create_directories(disk->root_);
  const std::string size = "size=" + std::to_string(layout.storeBytes);
  if (::mount("tmpfs", disk->store_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0) {
    refusal = SystemError("mounting a tmpfs needs the right to mount");
    return nullptr;
  }
  disk->storeMounted_ = true;
  const fs::path image = disk->store_ / "image";
  {
    const Descriptor file(::open(image.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (file.get() < 0 || ::ftruncate(file.get(), static_cast<off_t>(layout.imageBytes)) != 0) {
      refusal = SystemError("the image cannot be made");
      return nullptr;
    }
  }
  std::vector<std::string> format{"mke2fs", "-q", "-F", "-E", "nodiscard"};
  format.insert(format.end(), layout.format.begin(), layout.format.end());
  format.push_back(image.string());
  std::string said;
  if (!Run(format, said)) {
    refusal = "mke2fs failed (it comes with e2fsprogs): " + said;
    return nullptr;
  }
  std::string device;
  // Closed once mounted: from then on the device stays bound only while it is mounted.
  const Descriptor loop(AttachLoop(image, device, refusal));
  if (loop.get() < 0) return nullptr;
  if (::mount(device.c_str(), disk->root_.c_str(), "ext2", MS_NOSUID | MS_NODEV, nullptr) != 0) {
    refusal = SystemError("the kernel does not mount the image");
    return nullptr;
  }
  disk->rootMounted_ = true;
  return disk;
}

LoopDisk::~LoopDisk() {
  // A plain unmount lets the loop device go at once; it fails only while a file is still open.
  if (rootMounted_ && ::umount2(root_.c_str(), 0) != 0) ::umount2(root_.c_str(), MNT_DETACH);
  if (storeMounted_) ::umount2(store_.c_str(), MNT_DETACH);
}

void LoopDisk::FillStore() const {
  {
    const Descriptor root(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0 || ::syncfs(root.get()) != 0) {
      throw std::runtime_error(SystemError("the loop disk cannot be written out"));
    }
  }
  const Descriptor filler(
      ::open((store_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  const std::string block(std::size_t{64} * 1024, 'f');
  // A short write is the last bit of room; the next write meets a full tmpfs.
  while (filler.get() >= 0 && ::write(filler.get(), block.data(), block.size()) > 0) {
  }
}

std::string LoopDisk::ReadFromDisk(const fs::path& file) {
  const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw std::runtime_error(SystemError(file.string() + " cannot be opened"));
  [[maybe_unused]] const int flushed = ::fdatasync(fd.get());
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
  std::string bytes;
  char buffer[64 * 1024];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd.get(), buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::runtime_error(SystemError(file.string() + " cannot be read"));
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
  return bytes;
}

bool LoopDisksRequired() {
  return std::getenv("CI") != nullptr || std::getenv("K38_REQUIRE_LOOP_DISKS") != nullptr;
}

}  // namespace k38::test
