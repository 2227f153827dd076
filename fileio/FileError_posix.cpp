#include <cerrno>

#include "FileError.h"

namespace k38::fileio {

FileError FileError::LastSystemError() {
  // errno 0 would read "Success": a caller that lost errno still gets a failure.
  const int code = errno != 0 ? errno : EIO;
  return FileError(std::error_code(code, std::generic_category()));
}

}  // namespace k38::fileio
