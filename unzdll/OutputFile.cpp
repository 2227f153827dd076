#include "OutputFile.h"

#include "StaleTempFiles.h"

namespace k38::unz {
namespace {

constexpr const char* kTempPrefix = ".k38unz-";
// A large file's write-out starts behind the writing, a step at a time, so that its flush at the
// end waits for the last step only, not for the whole file.
constexpr std::uint64_t kWritebackStep = std::uint64_t{8} * 1024 * 1024;

}  // namespace

OutputFile::OutputFile(const fileio::Folder& folder, fileio::FileError& error)
    : temp_(fileio::TempFile::Create(folder, kTempPrefix, error)) {}

std::size_t OutputFile::RemoveStale(const fileio::Folder& folder) {
  return static_cast<std::size_t>(fileio::RemoveStaleTempFiles(folder, kTempPrefix));
}

fileio::FileError OutputFile::Write(const void* data, std::size_t length) {
  if (fileio::FileError error = temp_.Contents().WriteAll(data, length)) return error;
  written_ += length;
  if (written_ - writebackFrom_ >= kWritebackStep) StartWriteback();
  return {};
}

void OutputFile::SetModificationTime(std::int64_t seconds, long nanoseconds) {
  [[maybe_unused]] auto ignored = temp_.Contents().SetModificationTime(seconds, nanoseconds);
}

void OutputFile::StartWriteback() {
  if (written_ == writebackFrom_) return;
  temp_.Contents().StartWriteback(writebackFrom_, written_ - writebackFrom_);
  writebackFrom_ = written_;
}

// The data alone: the modification time is not worth a second journal write, and what the name
// must hold after a power cut is the whole file or nothing.
FlushedFile OutputFile::Flush(fileio::FileError& error) && {
  fileio::TempFile temp = std::move(temp_);
  error = temp.Contents().FlushData();
  if (error) return {};
  return FlushedFile(std::move(temp));
}

FlushedFile::Commit FlushedFile::CommitAs(const std::string& name, bool replace,
                                          fileio::FileError& error) && {
  if (!temp_.IsOpen()) {  // what a failed flush left: nothing to name
    error = fileio::FileError(std::make_error_code(std::errc::bad_file_descriptor));
    return Commit::Failed;
  }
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

FileFate Name(FlushedFile file, const std::string& name, bool replace) {
  FileFate fate;
  switch (std::move(file).CommitAs(name, replace, fate.error)) {
    case FlushedFile::Commit::Done:
      fate.kind = FileFate::Kind::Named;
      break;
    case FlushedFile::Commit::Kept:
      fate.kind = FileFate::Kind::Kept;
      break;
    case FlushedFile::Commit::Failed:
      fate.kind = FileFate::Kind::NotNamed;
      break;
  }
  return fate;
}

FileFate FlushAndName(OutputFile file, const std::string& name, bool replace) {
  FileFate fate;
  FlushedFile flushed = std::move(file).Flush(fate.error);
  if (fate.error) return fate;
  return Name(std::move(flushed), name, replace);
}

}  // namespace k38::unz
