#include <unistd.h>

#include "BatchFlush.h"

namespace k38::fileio {

FileError PrepareForBatchFlush(File& file) {
  // Started now, the file's write-out overlaps the writing of the next ones.
  file.StartWriteback(0, 0);
  return {};
}

// syncfs reports write errors of the file system since the descriptor was opened (Linux 5.8 and
// later), so a failed write-out of a file of the batch is not lost.
FileError FlushBatch(const Folder& folder) {
  return ::syncfs(static_cast<int>(folder.Native())) == 0 ? FileError()
                                                          : FileError::LastSystemError();
}

}  // namespace k38::fileio
