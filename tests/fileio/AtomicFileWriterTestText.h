#pragma once
// What the atomic writer's tests replace and with what, and how they see a temporary file left.

#include <filesystem>
#include <string>

namespace k38::test {

inline const std::string kOld = "[fltsim.0]\r\nsim=k38tc\r\n; kept for years\r\n";
inline const std::string kNew =
    "[fltsim.0]\r\nsim=k38tc\r\n; kept for years\r\n\r\n[fltsim.1]\r\nk=v\r\n";

inline int EntriesIn(const std::filesystem::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

}  // namespace k38::test
