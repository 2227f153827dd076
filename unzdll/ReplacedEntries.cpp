#include "ReplacedEntries.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "Extraction.h"
#include "MessageText.h"
#include "SameTarget.h"

namespace k38::unz {
namespace {

using FileKey = std::pair<std::uint64_t, std::uint64_t>;  // device and inode

std::optional<FileKey> FileOf(const TargetName& target, DestinationFolders& folders) {
  fileio::FileError error;
  const fileio::Folder below = folders.Open(target.folders, error);
  if (error) return std::nullopt;
  const std::optional<fileio::FileIdentity> id = folders.Within(below).IdentityOf(target.file);
  if (!id) return std::nullopt;
  return FileKey{id->device, id->inode};
}

}  // namespace

std::vector<ReplacedEntry> FindReplacedEntries(const std::vector<TargetName>& targets,
                                               const std::vector<bool>& unpacked,
                                               DestinationFolders& folders) {
  const std::vector<std::size_t> groups = SameTargetGroups(targets);
  std::vector<std::vector<std::size_t>> members(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (unpacked[i]) members[groups[i]].push_back(i);
  }
  std::vector<ReplacedEntry> replaced;
  for (const std::vector<std::size_t>& group : members) {
    if (group.size() < 2) continue;
    // From the last member back, so the entry seen last on a file is the next one after.
    std::map<FileKey, std::size_t> nextOnFile;
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
      const std::optional<FileKey> file = FileOf(targets[*it], folders);
      if (!file) continue;  // gone since: nothing to tell it by
      const auto [at, first] = nextOnFile.try_emplace(*file, *it);
      if (!first) {
        replaced.push_back({*it, at->second});
        at->second = *it;
      }
    }
  }
  std::sort(replaced.begin(), replaced.end(),
            [](const ReplacedEntry& a, const ReplacedEntry& b) { return a.earlier < b.earlier; });
  return replaced;
}

int32_t Extraction::ReportReplaced() {
  std::vector<TargetName> targets;
  targets.reserve(selected_.size());
  for (const ZipEntry* e : selected_) targets.push_back(MakeTargetName(e->name, KeepFolders()));
  const std::vector<ReplacedEntry> replaced = FindReplacedEntries(targets, unpacked_, folders_);
  for (const ReplacedEntry& r : replaced) {
    const std::string earlier = Printable(selected_[r.earlier]->name);
    const std::string later = Printable(selected_[r.later]->name);
    cb_.Message(UNZ_MSG_WARNING, &earlier,
                Quoted(selected_[r.earlier]->name) + " was replaced by " +
                    Quoted(selected_[r.later]->name) + ", a later entry of the same name.");
    cb_.EntryReplaced(earlier, later);
  }
  return static_cast<int32_t>(replaced.size());
}

}  // namespace k38::unz
