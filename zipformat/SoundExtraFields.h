#pragma once
// The extra fields of a header that can be read as their kind says. Other tools skip a field
// they cannot parse and go on with the entry, whose data its CRC still checks; an engine that
// fails the whole entry over one is shown the sound ones only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace k38::zip {

/// A header's extra fields with those that cannot be parsed left out.
struct SoundExtra {
  std::vector<std::uint8_t> bytes;   ///< the fields kept, in stored order, as stored
  std::vector<std::string> skipped;  ///< each field left out ("the extended time field")
};

/// Leaves out an extended time field (0x5455) without its flags or without the modification time
/// they announce, and a tail that is not a whole field (one whose length runs past the end, or
/// a few bytes too short for a field's header); a tail of zeros is padding and left out
/// silently. Every other field is kept as it is, known or not.
SoundExtra SoundExtraFields(std::span<const std::uint8_t> extra);

}  // namespace k38::zip
