#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "BatchFlush.h"

namespace k38::fileio {

// The batch's flush writes the files out together, in fewer and larger requests than each
// file would on its own.
FileError PrepareForBatchFlush(File&) { return {}; }

// syncfs flushes a whole file system, and reports its write errors since the descriptor was
// opened (Linux 5.8 and later), so a failed write-out of a file of the batch is not lost.
FileError FlushBatch(const std::vector<const Folder*>& folders) {
  if (BatchFlushesFailForTesting()) return FileError(std::make_error_code(std::errc::io_error));
  std::vector<dev_t> flushed;
  for (const Folder* folder : folders) {
    const int fd = static_cast<int>(folder->Native());
    struct stat st {};
    if (::fstat(fd, &st) != 0) return FileError::LastSystemError();
    if (std::find(flushed.begin(), flushed.end(), st.st_dev) != flushed.end()) continue;
    if (::syncfs(fd) != 0) return FileError::LastSystemError();
    flushed.push_back(st.st_dev);
  }
  return {};
}

}  // namespace k38::fileio
