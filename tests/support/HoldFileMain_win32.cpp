// k38_hold_file.exe PATH SHARE MILLISECONDS: another program for the tests. It opens PATH for
// reading, sharing it as SHARE (FILE_SHARE_* bits) allows, says "held" on its output, and closes
// the file after MILLISECONDS, or when its input ends if MILLISECONDS is 0; then it ends.

#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fputs("usage: k38_hold_file PATH SHARE MILLISECONDS\n", stdout);
    return 2;
  }
  const DWORD share = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  const DWORD hold = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
  const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("failed %lu\n", ::GetLastError());
    return 1;
  }
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  if (hold > 0) {
    ::Sleep(hold);
  } else {
    char c = 0;
    DWORD got = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got > 0) {
    }
  }
  ::CloseHandle(file);
  return 0;
}
