#include "SystemCallSeam_win32.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/utime.h>
#include <winternl.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace k38::test {

namespace {

std::mutex mutex;
std::vector<SystemCall>* recorded = nullptr;  // the seam's, while there is one
std::atomic<bool> refuseReadOnly{false};

void Record(const char* function, std::wstring path, bool inFolder = false) {
  const std::lock_guard lock(mutex);
  if (recorded != nullptr) recorded->push_back({function, std::move(path), inFolder});
}

std::wstring Text(const wchar_t* s) { return s != nullptr ? s : L""; }

std::wstring Text(const char* s) {
  if (s == nullptr) return {};
  const int length = ::MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length - 1 : 0), L'\0');
  if (length > 1) ::MultiByteToWideChar(CP_ACP, 0, s, -1, wide.data(), length);
  return wide;
}

std::wstring Text(const UNICODE_STRING* s) {
  return s != nullptr && s->Buffer != nullptr ? std::wstring(s->Buffer, s->Length / sizeof(wchar_t))
                                              : std::wstring();
}

// The seam's own looks at the disk go straight to the system, past every table it patches.
template <typename Function>
Function Direct(const wchar_t* dll, const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(dll), name)));
}

bool IsReadOnly(HANDLE root, std::wstring_view name) {
  static const auto open = Direct<decltype(&::NtCreateFile)>(L"ntdll.dll", "NtCreateFile");
  UNICODE_STRING objectName;
  objectName.Buffer = const_cast<wchar_t*>(name.data());
  objectName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  objectName.MaximumLength = objectName.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, root, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE file = nullptr;
  if (!NT_SUCCESS(open(&file, FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &io, nullptr, 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                       FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0))) {
    return false;
  }
  FILE_BASIC_INFO basic{};
  const bool readOnly = ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
                        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  ::CloseHandle(file);
  return readOnly;
}

// The system's own functions, as the first patched table had them.
struct Real {
  decltype(&::CreateFileW) createFile = nullptr;
  decltype(&::CreateDirectoryW) createDirectory = nullptr;
  decltype(&::RemoveDirectoryW) removeDirectory = nullptr;
  decltype(&::DeleteFileW) deleteFile = nullptr;
  decltype(&::GetFileAttributesW) getFileAttributes = nullptr;
  decltype(&::GetFileAttributesExW) getFileAttributesEx = nullptr;
  decltype(&::SetFileAttributesW) setFileAttributes = nullptr;
  decltype(&::MoveFileExW) moveFileEx = nullptr;
  decltype(&::CreateHardLinkW) createHardLink = nullptr;
  decltype(&::GetDiskFreeSpaceExW) getDiskFreeSpaceEx = nullptr;
  decltype(&::GetVolumeInformationW) getVolumeInformation = nullptr;
  decltype(&::FindFirstFileW) findFirstFile = nullptr;
  decltype(&::FindFirstFileExW) findFirstFileEx = nullptr;
  decltype(&::SetCurrentDirectoryW) setCurrentDirectory = nullptr;
  decltype(&::LoadLibraryW) loadLibrary = nullptr;
  decltype(&::LoadLibraryExW) loadLibraryEx = nullptr;
  decltype(&::NtCreateFile) ntCreateFile = nullptr;
  decltype(&::NtOpenFile) ntOpenFile = nullptr;
  decltype(&::NtSetInformationFile) ntSetInformationFile = nullptr;
  decltype(&::_wstat64) wstat64 = nullptr;
  int(__cdecl* wopen)(const wchar_t*, int, ...) = nullptr;
  int(__cdecl* open)(const char*, int, ...) = nullptr;
  decltype(&::_wfopen) wfopen = nullptr;
  decltype(&::fopen) fopen = nullptr;
  decltype(&::_wmkdir) wmkdir = nullptr;
  decltype(&::_wrmdir) wrmdir = nullptr;
  decltype(&::_wremove) wremove = nullptr;
  decltype(&::_wunlink) wunlink = nullptr;
  decltype(&::_wrename) wrename = nullptr;
  decltype(&::_wchmod) wchmod = nullptr;
  decltype(&::_waccess) waccess = nullptr;
  decltype(&::_wchdir) wchdir = nullptr;
  decltype(&::_wfindfirst64) wfindfirst64 = nullptr;
  decltype(&::_wutime64) wutime64 = nullptr;
} real;

HMODULE PatchModule(HMODULE module);

HANDLE WINAPI CreateFileHook(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                             DWORD disposition, DWORD flags, HANDLE templateFile) {
  Record("CreateFileW", Text(path));
  return real.createFile(path, access, share, sa, disposition, flags, templateFile);
}
BOOL WINAPI CreateDirectoryHook(LPCWSTR path, LPSECURITY_ATTRIBUTES sa) {
  Record("CreateDirectoryW", Text(path));
  return real.createDirectory(path, sa);
}
BOOL WINAPI RemoveDirectoryHook(LPCWSTR path) {
  Record("RemoveDirectoryW", Text(path));
  return real.removeDirectory(path);
}
BOOL WINAPI DeleteFileHook(LPCWSTR path) {
  Record("DeleteFileW", Text(path));
  return real.deleteFile(path);
}
DWORD WINAPI GetFileAttributesHook(LPCWSTR path) {
  Record("GetFileAttributesW", Text(path));
  return real.getFileAttributes(path);
}
BOOL WINAPI GetFileAttributesExHook(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  Record("GetFileAttributesExW", Text(path));
  return real.getFileAttributesEx(path, level, info);
}
BOOL WINAPI SetFileAttributesHook(LPCWSTR path, DWORD attributes) {
  Record("SetFileAttributesW", Text(path));
  return real.setFileAttributes(path, attributes);
}
BOOL WINAPI MoveFileExHook(LPCWSTR from, LPCWSTR to, DWORD flags) {
  Record("MoveFileExW", Text(from));
  Record("MoveFileExW", Text(to));
  static const auto attributesOf =
      Direct<decltype(&::GetFileAttributesW)>(L"kernel32.dll", "GetFileAttributesW");
  const DWORD target = to != nullptr ? attributesOf(to) : INVALID_FILE_ATTRIBUTES;
  if (refuseReadOnly && (flags & MOVEFILE_REPLACE_EXISTING) && target != INVALID_FILE_ATTRIBUTES &&
      (target & FILE_ATTRIBUTE_READONLY)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return real.moveFileEx(from, to, flags);
}
BOOL WINAPI CreateHardLinkHook(LPCWSTR link, LPCWSTR existing, LPSECURITY_ATTRIBUTES sa) {
  Record("CreateHardLinkW", Text(link));
  Record("CreateHardLinkW", Text(existing));
  return real.createHardLink(link, existing, sa);
}
BOOL WINAPI GetDiskFreeSpaceExHook(LPCWSTR path, PULARGE_INTEGER caller, PULARGE_INTEGER total,
                                   PULARGE_INTEGER free) {
  Record("GetDiskFreeSpaceExW", Text(path));
  return real.getDiskFreeSpaceEx(path, caller, total, free);
}
BOOL WINAPI GetVolumeInformationHook(LPCWSTR root, LPWSTR name, DWORD nameSize, LPDWORD serial,
                                     LPDWORD longest, LPDWORD flags, LPWSTR system,
                                     DWORD systemSize) {
  Record("GetVolumeInformationW", Text(root));
  return real.getVolumeInformation(root, name, nameSize, serial, longest, flags, system,
                                   systemSize);
}
HANDLE WINAPI FindFirstFileHook(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  Record("FindFirstFileW", Text(pattern));
  return real.findFirstFile(pattern, data);
}
HANDLE WINAPI FindFirstFileExHook(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                  FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
  Record("FindFirstFileExW", Text(pattern));
  return real.findFirstFileEx(pattern, level, data, search, filter, flags);
}
BOOL WINAPI SetCurrentDirectoryHook(LPCWSTR path) {
  Record("SetCurrentDirectoryW", Text(path));
  return real.setCurrentDirectory(path);
}
HMODULE WINAPI LoadLibraryHook(LPCWSTR file) {
  Record("LoadLibraryW", Text(file));
  return PatchModule(real.loadLibrary(file));
}
HMODULE WINAPI LoadLibraryExHook(LPCWSTR file, HANDLE reserved, DWORD flags) {
  Record("LoadLibraryExW", Text(file));
  return PatchModule(real.loadLibraryEx(file, reserved, flags));
}

NTSTATUS NTAPI NtCreateFileHook(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                                PIO_STATUS_BLOCK io, PLARGE_INTEGER size, ULONG fileAttributes,
                                ULONG share, ULONG disposition, ULONG options, PVOID ea,
                                ULONG eaLength) {
  if (attributes != nullptr) {
    Record("NtCreateFile", Text(attributes->ObjectName), attributes->RootDirectory != nullptr);
  }
  return real.ntCreateFile(handle, access, attributes, io, size, fileAttributes, share, disposition,
                           options, ea, eaLength);
}
NTSTATUS NTAPI NtOpenFileHook(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                              PIO_STATUS_BLOCK io, ULONG share, ULONG options) {
  if (attributes != nullptr) {
    Record("NtOpenFile", Text(attributes->ObjectName), attributes->RootDirectory != nullptr);
  }
  return real.ntOpenFile(handle, access, attributes, io, share, options);
}
NTSTATUS NTAPI NtSetInformationFileHook(HANDLE file, PIO_STATUS_BLOCK io, PVOID info, ULONG length,
                                        FILE_INFORMATION_CLASS kind) {
  // A link's record is laid out as a rename's.
  constexpr auto kLink = static_cast<FILE_INFORMATION_CLASS>(11);
  if ((kind == FileRenameInformation || kind == kLink) && info != nullptr) {
    const auto* rename = static_cast<const FILE_RENAME_INFORMATION*>(info);
    const std::wstring_view name(rename->FileName, rename->FileNameLength / sizeof(wchar_t));
    Record(kind == kLink ? "NtSetInformationFile(link)" : "NtSetInformationFile(rename)",
           std::wstring(name), rename->RootDirectory != nullptr);
    if (refuseReadOnly && kind == FileRenameInformation && rename->ReplaceIfExists &&
        IsReadOnly(rename->RootDirectory, name)) {
      return static_cast<NTSTATUS>(0xC0000022L);  // STATUS_ACCESS_DENIED
    }
  }
  return real.ntSetInformationFile(file, io, info, length, kind);
}

int __cdecl WStat64Hook(const wchar_t* path, struct _stat64* st) {
  Record("_wstat64", Text(path));
  return real.wstat64(path, st);
}
int __cdecl WOpenHook(const wchar_t* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int mode = (flags & _O_CREAT) ? va_arg(rest, int) : 0;
  va_end(rest);
  Record("_wopen", Text(path));
  return real.wopen(path, flags, mode);
}
int __cdecl OpenHook(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int mode = (flags & _O_CREAT) ? va_arg(rest, int) : 0;
  va_end(rest);
  Record("_open", Text(path));
  return real.open(path, flags, mode);
}
FILE* __cdecl WFopenHook(const wchar_t* path, const wchar_t* mode) {
  Record("_wfopen", Text(path));
  return real.wfopen(path, mode);
}
FILE* __cdecl FopenHook(const char* path, const char* mode) {
  Record("fopen", Text(path));
  return real.fopen(path, mode);
}
int __cdecl WMkdirHook(const wchar_t* path) {
  Record("_wmkdir", Text(path));
  return real.wmkdir(path);
}
int __cdecl WRmdirHook(const wchar_t* path) {
  Record("_wrmdir", Text(path));
  return real.wrmdir(path);
}
int __cdecl WRemoveHook(const wchar_t* path) {
  Record("_wremove", Text(path));
  return real.wremove(path);
}
int __cdecl WUnlinkHook(const wchar_t* path) {
  Record("_wunlink", Text(path));
  return real.wunlink(path);
}
int __cdecl WRenameHook(const wchar_t* from, const wchar_t* to) {
  Record("_wrename", Text(from));
  Record("_wrename", Text(to));
  return real.wrename(from, to);
}
int __cdecl WChmodHook(const wchar_t* path, int mode) {
  Record("_wchmod", Text(path));
  return real.wchmod(path, mode);
}
int __cdecl WAccessHook(const wchar_t* path, int mode) {
  Record("_waccess", Text(path));
  return real.waccess(path, mode);
}
int __cdecl WChdirHook(const wchar_t* path) {
  Record("_wchdir", Text(path));
  return real.wchdir(path);
}
intptr_t __cdecl WFindFirst64Hook(const wchar_t* pattern, struct _wfinddata64_t* data) {
  Record("_wfindfirst64", Text(pattern));
  return real.wfindfirst64(pattern, data);
}
int __cdecl WUtime64Hook(const wchar_t* path, struct __utimbuf64* times) {
  Record("_wutime64", Text(path));
  return real.wutime64(path, times);
}

struct Hook {
  const char* function;
  void* replacement;
  void** original;
};

template <typename Function>
Hook Make(const char* function, Function replacement, Function* original) {
  return {function, reinterpret_cast<void*>(replacement), reinterpret_cast<void**>(original)};
}

const std::vector<Hook>& Hooks() {
  static const std::vector<Hook> hooks = {
      Make("CreateFileW", &CreateFileHook, &real.createFile),
      Make("CreateDirectoryW", &CreateDirectoryHook, &real.createDirectory),
      Make("RemoveDirectoryW", &RemoveDirectoryHook, &real.removeDirectory),
      Make("DeleteFileW", &DeleteFileHook, &real.deleteFile),
      Make("GetFileAttributesW", &GetFileAttributesHook, &real.getFileAttributes),
      Make("GetFileAttributesExW", &GetFileAttributesExHook, &real.getFileAttributesEx),
      Make("SetFileAttributesW", &SetFileAttributesHook, &real.setFileAttributes),
      Make("MoveFileExW", &MoveFileExHook, &real.moveFileEx),
      Make("CreateHardLinkW", &CreateHardLinkHook, &real.createHardLink),
      Make("GetDiskFreeSpaceExW", &GetDiskFreeSpaceExHook, &real.getDiskFreeSpaceEx),
      Make("GetVolumeInformationW", &GetVolumeInformationHook, &real.getVolumeInformation),
      Make("FindFirstFileW", &FindFirstFileHook, &real.findFirstFile),
      Make("FindFirstFileExW", &FindFirstFileExHook, &real.findFirstFileEx),
      Make("SetCurrentDirectoryW", &SetCurrentDirectoryHook, &real.setCurrentDirectory),
      Make("LoadLibraryW", &LoadLibraryHook, &real.loadLibrary),
      Make("LoadLibraryExW", &LoadLibraryExHook, &real.loadLibraryEx),
      Make("NtCreateFile", &NtCreateFileHook, &real.ntCreateFile),
      Make("NtOpenFile", &NtOpenFileHook, &real.ntOpenFile),
      Make("NtSetInformationFile", &NtSetInformationFileHook, &real.ntSetInformationFile),
      Make("_wstat64", &WStat64Hook, &real.wstat64),
      Make("_wopen", &WOpenHook, &real.wopen),
      Make("_open", &OpenHook, &real.open),
      Make("_wfopen", &WFopenHook, &real.wfopen),
      Make("fopen", &FopenHook, &real.fopen),
      Make("_wmkdir", &WMkdirHook, &real.wmkdir),
      Make("_wrmdir", &WRmdirHook, &real.wrmdir),
      Make("_wremove", &WRemoveHook, &real.wremove),
      Make("_wunlink", &WUnlinkHook, &real.wunlink),
      Make("_wrename", &WRenameHook, &real.wrename),
      Make("_wchmod", &WChmodHook, &real.wchmod),
      Make("_waccess", &WAccessHook, &real.waccess),
      Make("_wchdir", &WChdirHook, &real.wchdir),
      Make("_wfindfirst64", &WFindFirst64Hook, &real.wfindfirst64),
      Make("_wutime64", &WUtime64Hook, &real.wutime64),
  };
  return hooks;
}

// What the patched slots held, to put back.
struct Patched {
  HMODULE module;
  ULONG_PTR* slot;
  ULONG_PTR before;
};
std::vector<Patched> patched;
std::set<HMODULE> modules;

void Write(ULONG_PTR* slot, ULONG_PTR value) {
  DWORD protection = 0;
  ::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
  *slot = value;
  ::VirtualProtect(slot, sizeof *slot, protection, &protection);
}

// Points the import slots of `module` for the functions above at their stand-ins.
HMODULE PatchModule(HMODULE module) {
  const std::lock_guard lock(mutex);
  if (module == nullptr || recorded == nullptr || !modules.insert(module).second) return module;
  auto* base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return module;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       d->Name != 0; ++d) {
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
        base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* function = reinterpret_cast<const char*>(
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
      for (const Hook& hook : Hooks()) {
        if (std::strcmp(hook.function, function) != 0) continue;
        auto* slot = reinterpret_cast<ULONG_PTR*>(&slots->u1.Function);
        if (*hook.original == nullptr) *hook.original = reinterpret_cast<void*>(*slot);
        patched.push_back({module, slot, *slot});
        Write(slot, reinterpret_cast<ULONG_PTR>(hook.replacement));
      }
    }
  }
  return module;
}

}  // namespace

SystemCallSeam::SystemCallSeam() {
  {
    const std::lock_guard lock(mutex);
    recorded = new std::vector<SystemCall>;
  }
  PatchModule(::GetModuleHandleW(nullptr));
  PatchModule(::GetModuleHandleW(L"UNZDLL.DLL"));
}

SystemCallSeam::~SystemCallSeam() {
  const std::lock_guard lock(mutex);
  for (auto it = patched.rbegin(); it != patched.rend(); ++it) {
    // A DLL unloaded since took its table with it.
    HMODULE owner = nullptr;
    if (::GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(it->slot), &owner) &&
        owner == it->module) {
      Write(it->slot, it->before);
    }
  }
  patched.clear();
  modules.clear();
  refuseReadOnly = false;
  delete std::exchange(recorded, nullptr);
}

std::vector<SystemCall> SystemCallSeam::Calls() const {
  const std::lock_guard lock(mutex);
  return *recorded;
}

void SystemCallSeam::RefuseReplacingReadOnlyFiles(bool refuse) { refuseReadOnly = refuse; }

bool TooLongForWin32(const SystemCall& call) {
  if (call.inFolder || call.path.starts_with(L"\\\\?\\") || call.path.starts_with(L"\\\\.\\") ||
      call.path.starts_with(L"\\??\\")) {
    return false;
  }
  const DWORD length = ::GetFullPathNameW(call.path.c_str(), 0, nullptr, nullptr);
  // Counted with its terminator.
  return length > 0 && length - 1 >= 248;
}

}  // namespace k38::test
