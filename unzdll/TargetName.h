#pragma once
// Where an entry lands inside the destination: never outside it, whatever the stored name says.

#include <string>
#include <vector>

namespace k38::unz {

struct TargetName {
  bool ok = false;
  std::string refusal;               ///< when !ok: why, as a clause ("its name ends in \"..\"")
  std::vector<std::string> folders;  ///< folders below the destination (only with folder names)
  std::string file;                  ///< the file's name in its folder
};

/// Splits the stored name at '/' and '\'. Flat: the last element is the file name, and an empty
/// last element, "." or "..", or one holding a control character (below 0x20, or 0x7F) or ':' (a
/// drive or an alternate data stream on Windows) is refused. With folder names kept, the folder
/// elements are cleaned the same way: empty ones, "." and ".." are dropped (so nothing climbs
/// out), one holding a forbidden character refuses the entry.
TargetName MakeTargetName(const std::string& storedName, bool keepFolders);

/// The folders a folder entry stands for: every element of the stored name is a folder, cleaned
/// as the folders of a file's name are. `file` stays empty; an empty result is the destination.
TargetName MakeFolderTargetName(const std::string& storedName);

}  // namespace k38::unz
