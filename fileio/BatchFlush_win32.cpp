#include "BatchFlush.h"

namespace k38::fileio {

// Flushing a whole volume takes an administrator, so each file is flushed on its own.
FileError PrepareForBatchFlush(File& file) { return file.Flush(); }

FileError FlushBatch(const Folder&) { return {}; }

}  // namespace k38::fileio
