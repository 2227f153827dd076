#include "SameTarget.h"

#include <numeric>
#include <string>
#include <unordered_map>

namespace k38::unz {
namespace {

void AppendFolded(std::string& key, const std::string& element) {
  std::size_t end = element.size();
  while (end > 0 && (element[end - 1] == '.' || element[end - 1] == ' ')) --end;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = element[i];
    key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  key += '/';
}

// The folded paths of a target's folders, outermost first, and last of its file.
std::vector<std::string> FoldedPaths(const TargetName& t) {
  std::vector<std::string> paths;
  std::string key;
  for (const std::string& folder : t.folders) {
    AppendFolded(key, folder);
    paths.push_back(key);
  }
  AppendFolded(key, t.file);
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
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (!targets[i].ok) continue;
    paths[i] = FoldedPaths(targets[i]);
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
