#pragma once
// Where an entry's file goes, once every check that needs no decompression has passed.

#include "Folder.h"
#include "TargetName.h"
#include "ZipDirectory.h"

namespace k38::unz {

struct Placement {
  TargetName target;
  fileio::Folder below;  // open when the file goes into a folder below the destination
  LocalHeaderResult local;
};

}  // namespace k38::unz
