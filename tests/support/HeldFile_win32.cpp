#include "HeldFile_win32.h"

#include <stdexcept>
#include <string>

namespace k38::test {

HeldFile::HeldFile(const std::filesystem::path& path, DWORD share,
                   std::chrono::milliseconds holdFor) {
  // The program says "held" on its output once the file is open, and lets go when its input
  // ends.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE fromIt = nullptr;
  HANDLE itsOutput = nullptr;
  HANDLE itsInput = nullptr;
  if (!::CreatePipe(&fromIt, &itsOutput, &inherited, 0)) throw std::runtime_error("no pipe");
  if (!::CreatePipe(&itsInput, &tell_, &inherited, 0)) throw std::runtime_error("no pipe");
  ::SetHandleInformation(fromIt, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(tell_, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = itsOutput;
  startup.hStdError = itsOutput;
  startup.hStdInput = itsInput;
  std::wstring command = L"\"" + std::filesystem::path(K38_HOLD_FILE_EXE).wstring() + L"\" \"" +
                         std::filesystem::absolute(path).wstring() + L"\" " +
                         std::to_wstring(share) + L" " + std::to_wstring(holdFor.count());
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process_);
  ::CloseHandle(itsOutput);
  ::CloseHandle(itsInput);
  if (!started) {
    ::CloseHandle(fromIt);
    throw std::runtime_error("cannot start k38_hold_file.exe");
  }
  std::string said;
  char c = 0;
  DWORD got = 0;
  while (said.find('\n') == std::string::npos && ::ReadFile(fromIt, &c, 1, &got, nullptr) &&
         got == 1) {
    said += c;
  }
  ::CloseHandle(fromIt);
  if (said.rfind("held", 0) != 0) {
    Release();
    throw std::runtime_error("k38_hold_file.exe could not open the file: " + said);
  }
}

void HeldFile::Release() {
  if (tell_ != nullptr) ::CloseHandle(tell_);
  tell_ = nullptr;
  if (process_.hProcess == nullptr) return;
  ::WaitForSingleObject(process_.hProcess, INFINITE);
  ::CloseHandle(process_.hThread);
  ::CloseHandle(process_.hProcess);
  process_ = {};
}

}  // namespace k38::test
