#pragma once
// Which entries the caller asked for: the unzip library selects by it, and the component sizes
// the same selection before it hands the work over.

#include <string>
#include <string_view>
#include <vector>

namespace k38 {

/// DOS-style wildcards, ASCII letters compared without case: '*' is any run of characters, '?'
/// one character. A pattern ending in ".*" also matches names without a dot, so "*.*" matches
/// every name. A pattern without a folder separator is matched against the last element of the
/// stored name; one with a separator, against the whole name ('\' counts as '/').
bool MatchesPattern(std::string_view name, std::string_view pattern);

/// True when `patterns` is empty or any of them matches.
bool MatchesAnyPattern(std::string_view name, const std::vector<std::string>& patterns);

}  // namespace k38
