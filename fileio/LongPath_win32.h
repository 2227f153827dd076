#pragma once
// Shared by the Windows implementation files: the one place where a path becomes what the system
// is handed.
//
// Win32 refuses a path of MAX_PATH (260) characters or more, and a folder path of 248 or more
// where it creates one (room for an 8.3 name is kept), unless the path is in the extended-length
// form "\\?\", which Win32 hands on to the file system unparsed. Names inside an open folder are
// opened through its handle (RelativeOpen_win32.h) and are not limited at all, but the paths a
// folder, an archive, a status or a library is opened by are. A relative path is made absolute
// against the working folder, which Windows itself keeps shorter than MAX_PATH (it starts no
// program in a deeper one) unless long paths are switched on for the system and the program.

#include <cstddef>
#include <filesystem>
#include <string>

namespace k38::fileio {

/// From this length of the full path on, a path goes in the extended-length form.
inline constexpr std::size_t kLongPathFrom = 248;

/// `path` as the system is handed it. While its full form is shorter than kLongPathFrom it goes
/// as it is. From there on, it goes as that full form (absolute, against the working folder and
/// the drive's own folder; "." and ".." resolved, "/" turned into "\", trailing dots and spaces
/// of its names dropped, all as Win32 itself resolves a path) in the extended-length form:
/// "\\?\C:\..." or "\\?\UNC\server\share\...". A path that is in that form already, or names a
/// device ("\\.\COM1", or "CON" in any folder), goes as it is.
std::wstring SystemPath(const std::filesystem::path& path);

}  // namespace k38::fileio
