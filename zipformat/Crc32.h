#pragma once
// The CRC-32 of the ZIP format (the polynomial of IEEE 802.3), for the checks the format makes on
// its own records; entry data is checked by the decoders.

#include <cstdint>
#include <string_view>

namespace k38::zip {

std::uint32_t Crc32(std::string_view bytes);

}  // namespace k38::zip
