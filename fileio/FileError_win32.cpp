#include <windows.h>

#include <system_error>

#include "FileError.h"
#include "Win32Text_win32.h"

namespace k38::fileio {

namespace {

// The codes a file operation meets in practice, as the conditions the callers test and word.
bool Portable(DWORD code, std::errc& condition) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_MOD_NOT_FOUND:
      condition = std::errc::no_such_file_or_directory;
      return true;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANNOT_MAKE:
    case ERROR_INVALID_ACCESS:
      condition = std::errc::permission_denied;
      return true;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:  // another program has the file mapped into its memory
    case ERROR_BUSY:
      condition = std::errc::device_or_resource_busy;
      return true;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      condition = std::errc::file_exists;
      return true;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      condition = std::errc::no_space_on_device;
      return true;
    case ERROR_DIRECTORY:
      condition = std::errc::not_a_directory;
      return true;
    case ERROR_DIR_NOT_EMPTY:
      condition = std::errc::directory_not_empty;
      return true;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      condition = std::errc::not_enough_memory;
      return true;
    case ERROR_TOO_MANY_OPEN_FILES:
      condition = std::errc::too_many_files_open;
      return true;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
      condition = std::errc::invalid_argument;
      return true;
    case ERROR_FILENAME_EXCED_RANGE:
      condition = std::errc::filename_too_long;
      return true;
    case ERROR_NOT_SAME_DEVICE:
      condition = std::errc::cross_device_link;
      return true;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
      condition = std::errc::not_supported;
      return true;
    case ERROR_CANT_RESOLVE_FILENAME:
      condition = std::errc::too_many_symbolic_link_levels;
      return true;
    case ERROR_BROKEN_PIPE:
      condition = std::errc::broken_pipe;
      return true;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
      condition = std::errc::io_error;
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length != 0 ? Utf8(std::wstring_view(text, length)) : std::string();
  ::LocalFree(text);
  while (!message.empty() && (message.back() == '.' || message.back() == '\r' ||
                              message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  return message.empty() ? "system error " + std::to_string(code) : message;
}

FileError ErrorFromSystem(DWORD code) {
  if (code == ERROR_SUCCESS) code = ERROR_GEN_FAILURE;  // a caller that lost the code still fails
  std::errc condition{};
  if (Portable(code, condition)) return FileError(std::make_error_code(condition));
  return FileError(std::error_code(static_cast<int>(code), std::system_category()),
                   SystemMessage(code));
}

FileError FileError::LastSystemError() { return ErrorFromSystem(::GetLastError()); }

}  // namespace k38::fileio
