#include <system_error>

#include "BatchFlush.h"

namespace k38::fileio {

// Flushing a whole volume takes an administrator, so each file is flushed on its own.
FileError PrepareForBatchFlush(File& file) { return file.Flush(); }

FileError FlushBatch(const std::vector<const Folder*>&) {
  if (BatchFlushesFailForTesting()) return FileError(std::make_error_code(std::errc::io_error));
  return {};
}

}  // namespace k38::fileio
