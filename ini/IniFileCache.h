#pragma once
// The parsed copy of a file, kept between access objects so that the start-up scan, which opens
// a new one for every pass, reads and parses the file once while it is unchanged.
//
// Contract:
// - A copy is reused only while the file's identity still matches: device, inode, size,
//   modification time and status-change time. Any change by another program, and a file replaced
//   by a new one, makes the next load read the file again.
// - File times have a coarse granularity, so a change made within the same tick as our read could
//   leave the identity as it was. A copy read within the racy window of the file's last change is
//   therefore "racy": it is reused only after the file's bytes have been read again and found
//   equal, until the window has passed. The window is kFineRacyWindow when the file system keeps
//   sub-second times (the status-change time has nanoseconds), else kCoarseRacyWindow.
// - Our own writes hand their result in (RememberDocument), so the next load after a write does
//   not parse what was just written.
// - A missing file, a path that is not a regular file (a folder, a device), a file larger than
//   the load's limit (kMaxFileBytes unless the caller asks for less; refused by its size, before
//   anything is allocated for it) and a file that cannot be read all load as an empty document;
//   the state says which. Only files read are kept.
// - Safe to call from several threads; one copy is kept (the program works on one file).

#include <chrono>
#include <filesystem>
#include <memory>

#include "IniDocument.h"

namespace k38::ini {

/// Covers a kernel clock tick (at most 10 ms) and exFAT's 10 ms steps, with room to spare.
inline constexpr std::chrono::milliseconds kFineRacyWindow{50};
/// Covers whole-second times and FAT's 2 s steps.
inline constexpr std::chrono::milliseconds kCoarseRacyWindow{3000};

enum class FileState { Missing, NotRegular, TooLarge, Unreadable, Read };

struct LoadedDocument {
  FileState state = FileState::Missing;
  std::shared_ptr<const IniDocument> document;  ///< never null
};

/// The current contents of `path` (links followed), from the kept copy when it is still valid; a
/// file larger than `maxBytes` (at most kMaxFileBytes) is TooLarge.
LoadedDocument LoadDocument(const std::filesystem::path& path,
                            std::size_t maxBytes = kMaxFileBytes);

/// Keeps `document` as the copy of `path` as it is on disk right now (after our own write).
void RememberDocument(const std::filesystem::path& path,
                      std::shared_ptr<const IniDocument> document);

/// How often files were read and parsed since the program started; shows that a scan over an
/// unchanged file parses it once.
struct CacheCounters {
  unsigned long long fileReads = 0;
  unsigned long long parses = 0;
};
CacheCounters CacheCountersSoFar() noexcept;

/// Drops the kept copy, so that the next load reads the file (for benchmarks of a cold start).
void ForgetCachedFiles() noexcept;

}  // namespace k38::ini
