#pragma once
// A line diff for round-trip checks, independent of the engine: which lines of the old bytes are
// gone and which lines of the new bytes are new. Lines are split after each LF and keep their
// break, so a changed break shows as a changed line.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace k38::test {

inline std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end);
  }
  return lines;
}

struct DiffLine {
  std::size_t index;  ///< in the old lines (removed) or the new lines (added)
  std::string_view text;
};

struct LineDiff {
  std::vector<DiffLine> removed;
  std::vector<DiffLine> added;
};

/// A shortest diff: common head and tail are matched first, the rest by longest common
/// subsequence (the changed part of our edits is small).
inline LineDiff DiffLines(std::string_view oldBytes, std::string_view newBytes) {
  const auto a = SplitLines(oldBytes);
  const auto b = SplitLines(newBytes);
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    ++tail;
  }
  const std::size_t n = a.size() - head - tail;
  const std::size_t m = b.size() - head - tail;
  // lcs[i][j]: longest common subsequence of a[head+i..] and b[head+j..] within the middle.
  std::vector<std::vector<unsigned>> lcs(n + 1, std::vector<unsigned>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      lcs[i][j] = a[head + i] == b[head + j] ? lcs[i + 1][j + 1] + 1
                                             : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  LineDiff diff;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[head + i] == b[head + j]) {
      ++i;
      ++j;
    } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
      diff.added.push_back({head + j, b[head + j]});
      ++j;
    } else {
      diff.removed.push_back({head + i, a[head + i]});
      ++i;
    }
  }
  return diff;
}

}  // namespace k38::test
