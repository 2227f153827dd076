#include "OutputFile.h"

namespace k38::unz {

OutputFile::OutputFile(const fileio::Folder& folder, fileio::FileError& error)
    : temp_(fileio::TempFile::Create(folder, ".k38unz-", error)) {}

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
