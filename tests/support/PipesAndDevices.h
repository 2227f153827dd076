#pragma once
// Files that are not regular files, placed where a test expects a file. Each system makes the
// kinds it has (PipesAndDevicesPosix.cpp, PipesAndDevicesWin32.cpp); a test row whose kind the
// system lacks says so when it skips.

#include <filesystem>

namespace k38::test {

/// A FIFO at `path`. False where the system has none (Windows: its pipes live outside folders).
bool MakeFifo(const std::filesystem::path& path);

/// A null device node at `path` (in the scratch folder, never a link to the system's own: a
/// faulty writer would replace only this node). False where device nodes cannot be made (not
/// root, or Windows, whose devices are reserved names instead).
bool MakeNullDevice(const std::filesystem::path& path);

}  // namespace k38::test
