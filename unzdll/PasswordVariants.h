#pragma once
// The forms a typed password may have been set in. Traditional encryption and AES take the
// password's bytes, and an archive made on a DOS or an older Windows system holds them in that
// system's code page, so "Müller" typed here (UTF-8) would never match.

#include <string>
#include <vector>

namespace k38::unz {

/// `typed` (UTF-8) as it is, then in code page 437, then in 850 (DOS in Western Europe), then in
/// Windows-1252: each form only when it can be written in that code page and differs from the
/// forms before it (a plain ASCII password gives one form).
std::vector<std::string> PasswordVariants(const std::string& typed);

}  // namespace k38::unz
