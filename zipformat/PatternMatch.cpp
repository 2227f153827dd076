#include "PatternMatch.h"

#include <algorithm>

namespace k38 {
namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Slash(char c) { return c == '\\' ? '/' : c; }

/// Classic two-pointer wildcard match: linear in practice, no recursion.
bool Glob(std::string_view s, std::string_view p) {
  std::size_t si = 0, pi = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (pi < p.size() && (p[pi] == '?' || Fold(Slash(p[pi])) == Fold(Slash(s[si])))) {
      ++pi;
      ++si;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::string_view LastElement(std::string_view name) {
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  const bool whole = pattern.find_first_of("/\\") != std::string_view::npos;
  const std::string_view subject = whole ? name : LastElement(name);
  if (Glob(subject, pattern)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      LastElement(subject).find('.') == std::string_view::npos) {
    return Glob(subject, pattern.substr(0, pattern.size() - 2));
  }
  return false;
}

bool MatchesAnyPattern(std::string_view name, const std::vector<std::string>& patterns) {
  return patterns.empty() ||
         std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return MatchesPattern(name, p); });
}

}  // namespace k38
