#include "IniFileCache.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "File.h"
#include "FileStatus.h"

namespace k38::ini {

namespace {

using fileio::FileIdentity;

struct CachedCopy {
  FileIdentity identity;
  std::shared_ptr<const IniDocument> document;
  bool racy;
};

std::mutex cacheMutex;
std::optional<CachedCopy> cached;
CacheCounters counters;

using Nanoseconds = std::int64_t;

// File times are wall-clock times, so the wall clock is the one to compare them with.
Nanoseconds Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The status-change time moves with every change to the file, even one whose writer then puts
// the modification time back, so it is the one to judge raciness by.
bool ChangedRecently(const FileIdentity& identity, Nanoseconds time) {
  const bool fine = identity.changedNs % 1'000'000'000LL != 0;
  const auto window = fine ? kFineRacyWindow : kCoarseRacyWindow;
  return identity.changedNs >
         time - std::chrono::duration_cast<std::chrono::nanoseconds>(window).count();
}

std::shared_ptr<const IniDocument> EmptyDocument() {
  static const auto empty = std::make_shared<const IniDocument>();
  return empty;
}

LoadedDocument Empty(FileState state) { return {state, EmptyDocument()}; }

struct ReadResult {
  FileState state;
  std::string bytes;
  FileIdentity identity;
};

ReadResult ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
  ReadResult result{FileState::Unreadable, {}, {}};
  // Non-blocking, so a FIFO swapped in after the caller's check cannot hang the read.
  fileio::FileError error;
  const fileio::File file = fileio::File::OpenForReading(path, error);
  if (error.IsNotRegularFile()) {
    result.state = FileState::NotRegular;
    return result;
  }
  if (error || file.Identity(result.identity)) return result;
  if (result.identity.size > maxBytes) {
    result.state = FileState::TooLarge;
    return result;
  }
  result.bytes.reserve(static_cast<std::size_t>(result.identity.size));
  char buffer[64 * 1024];
  for (;;) {
    const std::size_t got = file.ReadAt(result.bytes.size(), buffer, sizeof buffer, error);
    if (error) {
      result.bytes.clear();
      return result;
    }
    if (got == 0) break;
    result.bytes.append(buffer, got);
    if (result.bytes.size() > maxBytes) {  // grew while we read it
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

LoadedDocument LoadDocument(const std::filesystem::path& path, std::size_t maxBytes) {
  maxBytes = std::min(maxBytes, kMaxFileBytes);
  fileio::FileError error;
  const std::optional<fileio::FileStatus> status = fileio::StatusOf(path, error);
  if (!status) return Empty(error ? FileState::Unreadable : FileState::Missing);
  if (!status->regular) return Empty(FileState::NotRegular);
  if (status->identity.size > maxBytes) return Empty(FileState::TooLarge);

  std::optional<CachedCopy> candidate;
  {
    std::lock_guard lock(cacheMutex);
    if (cached && cached->identity == status->identity) {
      if (!cached->racy) return {FileState::Read, cached->document};
      candidate = cached;
    }
  }

  const Nanoseconds readStart = Now();
  ReadResult read = ReadWholeFile(path, maxBytes);
  if (read.state != FileState::Read) return Empty(read.state);
  const bool racy = ChangedRecently(read.identity, readStart);
  const FileIdentity& identity = read.identity;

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
  fileio::FileError error;
  const std::optional<fileio::FileStatus> status = fileio::StatusOf(path, error);
  std::lock_guard lock(cacheMutex);
  if (status && status->regular) {
    // Just written, so racy by definition: another change within the tick must still be seen.
    cached = CachedCopy{status->identity, std::move(document), true};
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
