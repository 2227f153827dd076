// The writers' lock on Windows: a second writer waits for the first, a folder at the lock file's
// name is refused, and the process check that tells a stale temporary file from a live one.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "FileLock.h"
#include "Folder.h"
#include "Process.h"
#include "ScratchFolder.h"
#include "WriterLockProbe.h"

namespace k38::fileio {

bool LockedByOther(const std::string& name) {
  const HANDLE file = ::CreateFileA(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED whole{};
  const bool busy = !::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                  MAXDWORD, MAXDWORD, &whole);
  ::CloseHandle(file);
  return busy;
}

namespace {

namespace fs = std::filesystem;

TEST(WriterLockOnWindows, ASecondWriterWaitsForTheFirst) {
  test::ScratchFolder scratch;
  const Folder folder = Here();
  FileError error;
  FileLock first = FileLock::Acquire(folder, kLock, error);
  ASSERT_FALSE(error) << error.Message();
  std::atomic<bool> secondHeld{false};
  std::thread second([&] {
    FileError failed;
    const FileLock lock = FileLock::Acquire(folder, kLock, failed);
    secondHeld = lock.IsHeld();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(secondHeld) << "the second writer waits while the first holds the lock";
  first.Release();
  second.join();
  EXPECT_TRUE(secondHeld) << "and gets it, on the new lock file, once the first lets go";
  EXPECT_FALSE(fs::exists(fs::symlink_status(kLock)));
}

TEST(WriterLockOnWindows, AFolderAtTheNameIsRefused) {
  test::ScratchFolder scratch;
  fs::create_directory(kLock);
  const Folder folder = Here();
  FileError error;
  const FileLock lock = FileLock::Acquire(folder, kLock, error);
  EXPECT_TRUE(error);
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_TRUE(fs::is_directory(kLock)) << "what was planted stays";
}

TEST(ProcessOnWindows, TellsARunningProcessFromAnEndedOne) {
  EXPECT_TRUE(ProcessRuns(CurrentProcessId()));
  EXPECT_FALSE(ProcessRuns(0));
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION child{};
  std::wstring command = L"cmd.exe /c exit 0";
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &start, &child));
  ::WaitForSingleObject(child.hProcess, INFINITE);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  EXPECT_FALSE(ProcessRuns(child.dwProcessId)) << "an ended process does not run";
}

}  // namespace
}  // namespace k38::fileio
