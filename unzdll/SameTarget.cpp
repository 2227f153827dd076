#include "SameTarget.h"

#include <numeric>
#include <string>
#include <unordered_map>

namespace k38::unz {
namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasNonAscii(const std::string& s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

bool AnyNonAscii(const std::vector<TargetName>& targets) {
  for (const TargetName& t : targets) {
    if (!t.ok) continue;
    if (HasNonAscii(t.file)) return true;
    for (const std::string& folder : t.folders) {
      if (HasNonAscii(folder)) return true;
    }
  }
  return false;
}

// Beyond ASCII, names meet in more ways than a table of ours could follow: Windows upcases every
// letter (so "ı" is "i" and "ſ" is "s"), and a case-folding Linux folder also folds "ß" to "ss"
// and compares "é" as "e" and an accent. Grouping wider than the file system only makes entries
// wait for each other, so in a run with such a name a name is reduced to its ASCII characters
// that are not letters, which none of those rules changes.
void AppendFolded(std::string& key, const std::string& element, bool lettersApart) {
  std::size_t end = element.size();
  while (end > 0 && (element[end - 1] == '.' || element[end - 1] == ' ')) --end;
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(element[i]);
    if (lettersApart) {
      key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    } else if (c < 0x80 && !IsAsciiLetter(c)) {
      key += static_cast<char>(c);
    }
  }
  key += '/';
}

// The folded paths of a target's folders, outermost first, and last of its file.
std::vector<std::string> FoldedPaths(const TargetName& t, bool lettersApart) {
  std::vector<std::string> paths;
  std::string key;
  for (const std::string& folder : t.folders) {
    AppendFolded(key, folder, lettersApart);
    paths.push_back(key);
  }
  AppendFolded(key, t.file, lettersApart);
  paths.push_back(key);
  return paths;
}

class DisjointSets {
 public:
  explicit DisjointSets(std::size_t n) : parent_(n) {
    std::iota(parent_.begin(), parent_.end(), std::size_t{0});
  }
  std::size_t Find(std::size_t i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  // The earlier member stays the root, so a group's root is its first member.
  void Join(std::size_t a, std::size_t b) {
    a = Find(a);
    b = Find(b);
    if (a > b) std::swap(a, b);
    parent_[b] = a;
  }

 private:
  std::vector<std::size_t> parent_;
};

}  // namespace

std::vector<std::size_t> SameTargetGroups(const std::vector<TargetName>& targets) {
  std::vector<std::vector<std::string>> paths(targets.size());
  std::unordered_map<std::string, std::size_t> fileOwner;  // folded file path -> first entry
  DisjointSets sets(targets.size());
  const bool lettersApart = !AnyNonAscii(targets);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (!targets[i].ok) continue;
    paths[i] = FoldedPaths(targets[i], lettersApart);
    const auto placed = fileOwner.emplace(paths[i].back(), i);
    if (!placed.second) sets.Join(placed.first->second, i);
  }
  // A folder of one entry that is the file of another: whichever comes first decides.
  for (std::size_t i = 0; i < targets.size(); ++i) {
    for (std::size_t k = 0; k + 1 < paths[i].size(); ++k) {
      if (const auto at = fileOwner.find(paths[i][k]); at != fileOwner.end())
        sets.Join(at->second, i);
    }
  }
  std::vector<std::size_t> group(targets.size());
  std::unordered_map<std::size_t, std::size_t> number;  // root -> group number
  for (std::size_t i = 0; i < targets.size(); ++i) {
    group[i] = number.emplace(sets.Find(i), number.size()).first->second;
  }
  return group;
}

}  // namespace k38::unz
