#include <unistd.h>

#include <system_error>

#include "BatchFlush.h"

namespace k38::fileio {

// The batch's flush writes the files out together, in fewer and larger requests than each
// file would on its own.
FileError PrepareForBatchFlush(File&) { return {}; }

// syncfs reports write errors of the file system since the descriptor was opened (Linux 5.8 and
// later), so a failed write-out of a file of the batch is not lost.
FileError FlushBatch(const Folder& folder) {
  if (BatchFlushesFailForTesting()) return FileError(std::make_error_code(std::errc::io_error));
  return ::syncfs(static_cast<int>(folder.Native())) == 0 ? FileError()
                                                          : FileError::LastSystemError();
}

}  // namespace k38::fileio
