#include "IniFileCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>

namespace k38::ini {

namespace {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  explicit FileIdentity(const struct stat& st)
      : device(st.st_dev),
        inode(st.st_ino),
        size(st.st_size),
        modified(st.st_mtim),
        changed(st.st_ctim) {}

  bool operator==(const FileIdentity& other) const noexcept {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

struct CachedCopy {
  FileIdentity identity;
  std::shared_ptr<const IniDocument> document;
  bool racy;
};

std::mutex cacheMutex;
std::optional<CachedCopy> cached;
CacheCounters counters;

using Nanoseconds = long long;

Nanoseconds ToNanoseconds(const timespec& time) {
  return static_cast<Nanoseconds>(time.tv_sec) * 1'000'000'000LL + time.tv_nsec;
}

Nanoseconds Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return ToNanoseconds(now);
}

// The status-change time moves with every change to the file, even one whose writer then puts
// the modification time back, so it is the one to judge raciness by.
bool ChangedRecently(const struct stat& st, Nanoseconds time) {
  const auto window = st.st_ctim.tv_nsec != 0 ? kFineRacyWindow : kCoarseRacyWindow;
  return ToNanoseconds(st.st_ctim) >
         time - std::chrono::duration_cast<std::chrono::nanoseconds>(window).count();
}

std::shared_ptr<const IniDocument> EmptyDocument() {
  static const auto empty = std::make_shared<const IniDocument>();
  return empty;
}

LoadedDocument Empty(FileState state) { return {state, EmptyDocument()}; }

struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

struct ReadResult {
  FileState state;
  std::string bytes;
  struct stat st {};
};

ReadResult ReadWholeFile(const std::filesystem::path& path) {
  ReadResult result{FileState::Unreadable, {}, {}};
  // Non-blocking, so a FIFO swapped in after the caller's check cannot hang the read.
  const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0 || ::fstat(file.fd, &result.st) != 0) return result;
  if (!S_ISREG(result.st.st_mode)) {
    result.state = FileState::NotRegular;
    return result;
  }
  if (static_cast<std::uintmax_t>(result.st.st_size) > kMaxFileBytes) {
    result.state = FileState::TooLarge;
    return result;
  }
  result.bytes.reserve(static_cast<std::size_t>(result.st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      result.bytes.clear();
      return result;
    }
    if (got == 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(got));
    if (result.bytes.size() > kMaxFileBytes) {  // grew while we read it
      result.bytes = std::string();
      result.state = FileState::TooLarge;
      return result;
    }
  }
  result.state = FileState::Read;
  std::lock_guard lock(cacheMutex);
  ++counters.fileReads;
  return result;
}

}  // namespace

LoadedDocument LoadDocument(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return Empty(errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable);
  }
  if (!S_ISREG(st.st_mode)) return Empty(FileState::NotRegular);
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) return Empty(FileState::TooLarge);

  std::optional<CachedCopy> candidate;
  {
    std::lock_guard lock(cacheMutex);
    if (cached && cached->identity == FileIdentity(st)) {
      if (!cached->racy) return {FileState::Read, cached->document};
      candidate = cached;
    }
  }

  const Nanoseconds readStart = Now();
  ReadResult read = ReadWholeFile(path);
  if (read.state != FileState::Read) return Empty(read.state);
  const bool racy = ChangedRecently(read.st, readStart);
  const FileIdentity identity(read.st);

  std::shared_ptr<const IniDocument> document;
  if (candidate && candidate->identity == identity && candidate->document->Bytes() == read.bytes) {
    document = candidate->document;
  } else {
    document = std::make_shared<const IniDocument>(std::move(read.bytes));
    std::lock_guard lock(cacheMutex);
    ++counters.parses;
  }
  {
    std::lock_guard lock(cacheMutex);
    cached = CachedCopy{identity, document, racy};
  }
  return {FileState::Read, std::move(document)};
}

void RememberDocument(const std::filesystem::path& path,
                      std::shared_ptr<const IniDocument> document) {
  struct stat st {};
  std::lock_guard lock(cacheMutex);
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // Just written, so racy by definition: another change within the tick must still be seen.
    cached = CachedCopy{FileIdentity(st), std::move(document), true};
  } else {
    cached.reset();
  }
}

CacheCounters CacheCountersSoFar() noexcept {
  std::lock_guard lock(cacheMutex);
  return counters;
}

void ForgetCachedFiles() noexcept {
  std::lock_guard lock(cacheMutex);
  cached.reset();
}

}  // namespace k38::ini
