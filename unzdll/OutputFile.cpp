#include "OutputFile.h"

#include "StaleTempFiles.h"

namespace k38::unz {
namespace {

constexpr const char* kTempPrefix = ".k38unz-";

}  // namespace

OutputFile::OutputFile(const fileio::Folder& folder, fileio::FileError& error)
    : temp_(fileio::TempFile::Create(folder, kTempPrefix, error)) {}

std::size_t OutputFile::RemoveStale(const fileio::Folder& folder) {
  return static_cast<std::size_t>(fileio::RemoveStaleTempFiles(folder, kTempPrefix));
}

void OutputFile::SetModificationTime(std::int64_t seconds, long nanoseconds) {
  [[maybe_unused]] auto ignored = temp_.Contents().SetModificationTime(seconds, nanoseconds);
}

OutputFile::Commit OutputFile::CommitAs(const std::string& name, bool replace,
                                        fileio::FileError& error) {
  // Flushed before it has a name: after a power cut the name holds the whole file or nothing.
  if ((error = temp_.Contents().Flush())) return Commit::Failed;
  // Most names are new: linking names the file in one step, and only a name in use needs the
  // replacing rename.
  bool existed = false;
  error = temp_.LinkAs(name, existed);
  if (error) return Commit::Failed;
  if (!existed) return Commit::Done;
  if (!replace) return Commit::Kept;
  error = temp_.ReplaceAs(name);
  return error ? Commit::Failed : Commit::Done;
}

}  // namespace k38::unz
