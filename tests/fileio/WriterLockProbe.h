#pragma once
// What the writers' lock tests share: the folder they work in, the lock file's name, and a probe
// each system answers with its own lock call.

#include <gtest/gtest.h>

#include <string>

#include "FileError.h"
#include "Folder.h"

namespace k38::fileio {

inline const std::string kLock = ".Aircraft.cfg.lock";

inline Folder Here() {
  FileError error;
  Folder folder = Folder::Open(".", error);
  EXPECT_FALSE(error) << error.Message();
  return folder;
}

// Whether someone holds the lock on `name`: a second, non-waiting lock attempt tells.
bool LockedByOther(const std::string& name);

}  // namespace k38::fileio
