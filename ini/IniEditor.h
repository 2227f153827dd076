#pragma once
// The lossless edit behind a profile write: the new bytes of a file after one key is set. Every
// byte outside the changed line is copied from the old bytes as it stands.
//
// Contract (the document is the file as it is now; names and value are already checked to be
// writable, see IniDialect.h, and in the document's text form, see IniEncoding.h):
// - The key's first line in the section is name-only (see IniDialect.h): "=value" is added
//   after its name, in its place.
// - Key line exists (first header of the section, first line of the key): only the text after its
//   "=" changes, up to the line break (text hidden behind a NUL goes with the old value). The
//   blanks between "=" and the old value are kept when the new value is not empty; an empty value
//   leaves nothing after the "=". Name, spacing before "=" and the line break stay.
// - Section exists, key does not: one line "key=value" is added right after the section's last key
//   line (name-only lines do not count), or right after its header when it has none, with the
//   break of the line it follows.
// - Section does not exist: "[section]" and "key=value" are added at the end of the file, after a
//   blank line unless the file is empty or already ends in one.
// - A line added after a last line without a break first gives that line the file's break
//   (IniDocument::PreferredLineBreak); the file then still ends without a break, as it did.

#include <string>
#include <string_view>

#include "IniDocument.h"

namespace k38::ini {

/// The file's bytes after setting `key` of `section` to `value`.
std::string SetValue(const IniDocument& document, std::string_view section, std::string_view key,
                     std::string_view value);

}  // namespace k38::ini
