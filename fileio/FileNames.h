#pragma once
// Which names this system's file systems cannot hold, for code that makes names from data it is
// handed (the entries of an archive).

namespace k38::fileio {

/// The naming rules of a system's file systems.
enum class NameRules {
  Posix,    ///< any byte but NUL and '/'
  Windows,  ///< no <>:"|?*, control characters, device names ("CON", "nul.txt") or trailing dots
            ///< and spaces
};

/// The rules of the system this program runs on.
NameRules SystemNameRules();

}  // namespace k38::fileio
