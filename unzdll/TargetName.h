#pragma once
// Where an entry lands inside the destination: never outside it, whatever the stored name says.

#include <string>
#include <vector>

#include "FileNames.h"

namespace k38::unz {

struct TargetName {
  bool ok = false;
  std::string refusal;               ///< when !ok: why, as a clause ("its name ends in \"..\"")
  std::vector<std::string> folders;  ///< folders below the destination (only with folder names)
  std::string file;                  ///< the file's name in its folder
};

/// Splits the stored name at '/' and '\'. Flat: the last element is the file name, and an empty
/// last element, "." or "..", or one the destination's system cannot hold is refused: one holding
/// a control character (below 0x20, or 0x7F) or ':' (a drive or an alternate data stream on
/// Windows) everywhere, and under Windows' rules also one holding one of <>"|?*, ending in a dot
/// or a space, or naming a device ("CON", "nul.txt", "COM¹"). With folder names kept, the folder
/// elements are cleaned the same way: empty ones, "." and ".." are dropped (so nothing climbs out),
/// an element that cannot be held refuses the entry.
TargetName MakeTargetName(const std::string& storedName, bool keepFolders,
                          fileio::NameRules rules = fileio::SystemNameRules());

/// The folders a folder entry stands for: every element of the stored name is a folder, cleaned
/// as the folders of a file's name are. `file` stays empty; an empty result is the destination.
TargetName MakeFolderTargetName(const std::string& storedName,
                                fileio::NameRules rules = fileio::SystemNameRules());

}  // namespace k38::unz
