#pragma once
// Finding the end record in a file's tail, and the central directory it places.

#include <cstdint>
#include <optional>
#include <string>

#include "ByteSource.h"

namespace k38 {

/// What the chosen end record (or the ZIP64 record it leads to) says, with where the directory
/// was really found.
struct EndRecordChoice {
  std::uint64_t endRecordEnd = 0;  ///< the end of the end record and its comment
  std::uint64_t count = 0;
  std::uint64_t directorySize = 0;
  std::uint64_t directoryStart = 0;
  std::int64_t shift = 0;  ///< really minus recorded directory start
  std::uint64_t trailing = 0;
  bool trailingIrregular = false;
  bool zip64 = false;
};

/// Looks for the end record in the last 65,557 bytes, as ZipDirectory.h describes the choice.
/// Null, with `why` set, when none checks out.
std::optional<EndRecordChoice> FindEndRecord(ByteSource& source, std::string& why);

}  // namespace k38
