#pragma once
// Whether stored bytes are well-formed UTF-8, so a name flagged as UTF-8 is taken as such only
// when it is.

#include <string_view>

namespace k38 {

/// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates, nothing above
/// U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view bytes);

}  // namespace k38
