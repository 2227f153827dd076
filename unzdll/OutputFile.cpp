#include "OutputFile.h"

#include "BatchFlush.h"
#include "StaleTempFiles.h"

namespace k38::unz {
namespace {

constexpr const char* kTempPrefix = ".k38unz-";
// A large file's write-out starts behind the writing, a step at a time, so that its flush at the
// end waits for the last step only, not for the whole file.
constexpr std::uint64_t kWritebackStep = std::uint64_t{8} * 1024 * 1024;
// A parked file this large starts its write-out at once, overlapping the next files; smaller ones
// are left to their batch's flush.
constexpr std::uint64_t kEarlyWriteback = std::uint64_t{1} * 1024 * 1024;

}  // namespace

OutputFile::OutputFile(const fileio::Folder& folder, fileio::FileError& error)
    : temp_(fileio::TempFile::Create(folder, kTempPrefix, error)) {}

std::size_t OutputFile::RemoveStale(const fileio::Folder& folder) {
  return static_cast<std::size_t>(fileio::RemoveStaleTempFiles(folder, kTempPrefix));
}

fileio::FileError OutputFile::Write(const void* data, std::size_t length) {
  if (fileio::FileError error = temp_.Contents().WriteAll(data, length)) return error;
  written_ += length;
  if (written_ - writebackFrom_ >= kWritebackStep) {
    temp_.Contents().StartWriteback(writebackFrom_, written_ - writebackFrom_);
    writebackFrom_ = written_;
  }
  return {};
}

void OutputFile::SetModificationTime(std::int64_t seconds, long nanoseconds) {
  [[maybe_unused]] auto ignored = temp_.Contents().SetModificationTime(seconds, nanoseconds);
}

OutputFile::Commit OutputFile::CommitAs(const std::string& name, bool replace,
                                        fileio::FileError& error) {
  // Flushed before it has a name: after a power cut the name holds the whole file or nothing.
  // A parked file is flushed with its batch.
  if (!parked_ && (error = temp_.Contents().Flush())) return Commit::Failed;
  // Most names are new: linking names the file in one step, and only a name in use needs the
  // replacing rename.
  bool existed = false;
  error = temp_.LinkAs(name, existed);
  if (error) return Commit::Failed;
  if (!existed) return Commit::Done;
  if (!replace) return Commit::Kept;
  // Replacing was asked for: a read-only file of that name is replaced as well.
  error = temp_.ReplaceAs(name, true);
  return error ? Commit::Failed : Commit::Done;
}

fileio::FileError OutputFile::Park(bool keepOpen) {
  if (written_ >= kEarlyWriteback && written_ > writebackFrom_) {
    temp_.Contents().StartWriteback(writebackFrom_, 0);
  }
  if (fileio::FileError error = fileio::PrepareForBatchFlush(temp_.Contents())) return error;
  if (!keepOpen) {
    if (fileio::FileError error = temp_.CloseHidden()) return error;
  }
  parked_ = true;
  return {};
}

}  // namespace k38::unz
