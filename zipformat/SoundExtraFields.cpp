#include "SoundExtraFields.h"

#include <algorithm>

#include "ZipExtraFields.h"
#include "ZipRecords.h"

namespace k38::zip {
namespace {

// Info-ZIP's extended timestamp: a flags byte, then the times its low bits announce, the
// modification time first. A central record's field holds that one alone, whatever the flags say.
bool ExtendedTimeReadable(std::span<const std::uint8_t> data) {
  constexpr std::uint8_t kModificationTime = 0x01;
  constexpr std::size_t kTimeSize = 4;
  if (data.empty()) return false;
  return (data[0] & kModificationTime) == 0 || data.size() >= 1 + kTimeSize;
}

}  // namespace

SoundExtra SoundExtraFields(std::span<const std::uint8_t> extra) {
  SoundExtra sound;
  std::size_t walked = 0;
  for (const ExtraField& f : ExtraFields(extra)) {
    walked += f.whole.size();
    if (f.id == kExtendedTimeExtraId && !ExtendedTimeReadable(f.data)) {
      sound.skipped.emplace_back("the extended time field");
    } else {
      sound.bytes.insert(sound.bytes.end(), f.whole.begin(), f.whole.end());
    }
  }
  const std::span<const std::uint8_t> tail = extra.subspan(walked);
  if (std::any_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b != 0; })) {
    sound.skipped.emplace_back("the last extra field");
  }
  return sound;
}

}  // namespace k38::zip
