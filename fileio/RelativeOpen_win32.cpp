#include "RelativeOpen_win32.h"

#include <winternl.h>

#include <cstring>
#include <vector>

namespace k38::fileio {

namespace {

// The native layer counts a name in bytes, in 16 bits.
bool FitsUnicodeString(std::wstring_view name) { return name.size() * sizeof(wchar_t) <= 0xFFFE; }

}  // namespace

HANDLE OpenInFolder(HANDLE folder, std::wstring_view name, const OpenHow& how, DWORD& code,
                    bool* created) {
  if (created != nullptr) *created = false;
  if (!FitsUnicodeString(name)) {
    code = ERROR_FILENAME_EXCED_RANGE;
    return INVALID_HANDLE_VALUE;
  }
  UNICODE_STRING objectName;
  objectName.Buffer = const_cast<wchar_t*>(name.data());
  objectName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  objectName.MaximumLength = objectName.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const NTSTATUS status = ::NtCreateFile(&handle, how.access | SYNCHRONIZE, &attributes, &io,
                                         nullptr, how.attributes, how.share, how.disposition,
                                         how.options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (!NT_SUCCESS(status)) {
    code = ::RtlNtStatusToDosError(status);
    return INVALID_HANDLE_VALUE;
  }
  code = ERROR_SUCCESS;
  if (created != nullptr) *created = io.Information == FILE_CREATED;
  return handle;
}

DWORD RenameInFolder(HANDLE file, HANDLE folder, std::wstring_view name, bool replace) {
  if (!FitsUnicodeString(name)) return ERROR_FILENAME_EXCED_RANGE;
  // The record ends in the name, of any length.
  std::vector<unsigned char> record(sizeof(FILE_RENAME_INFORMATION) +
                                    name.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(record.data());
  rename->ReplaceIfExists = replace ? TRUE : FALSE;
  rename->RootDirectory = folder;
  rename->FileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, name.data(), name.size() * sizeof(wchar_t));
  IO_STATUS_BLOCK io{};
  const NTSTATUS status = ::NtSetInformationFile(
      file, &io, rename, static_cast<ULONG>(record.size()), FileRenameInformation);
  return NT_SUCCESS(status) ? ERROR_SUCCESS : ::RtlNtStatusToDosError(status);
}

DWORD RemoveWhenClosed(HANDLE file) {
  FILE_DISPOSITION_INFO remove{TRUE};
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove)
             ? ERROR_SUCCESS
             : ::GetLastError();
}

DWORD AttributesOf(HANDLE handle) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    return INVALID_FILE_ATTRIBUTES;
  }
  return basic.FileAttributes;
}

DWORD SetAttributesOf(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO basic{};  // zero times leave the times as they are
  basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)
             ? ERROR_SUCCESS
             : ::GetLastError();
}

}  // namespace k38::fileio
