#include "DestinationFolders.h"

#include <filesystem>
#include <utility>

#include "OutputFile.h"

namespace k38::unz {

fileio::Folder DestinationFolders::Open(const std::vector<std::string>& chain,
                                        fileio::FileError& error) {
  error = {};
  fileio::Folder current;
  std::vector<std::string> opened;
  for (const std::string& name : chain) {
    bool created = false;
    fileio::Folder next = Within(current).OpenChild(name, created, error);
    if (error) return {};
    if (created) changed_.insert(opened);
    opened.push_back(name);
    // A folder that was there may hold what a killed run left; a new one holds nothing.
    if (cleaned_.insert(opened).second && !created) OutputFile::RemoveStale(next);
    current = std::move(next);
  }
  return current;
}

void DestinationFolders::Merge(DestinationFolders& other) {
  changed_.merge(other.changed_);
  cleaned_.merge(other.cleaned_);
}

std::vector<DestinationFolders::Unflushed> DestinationFolders::FlushChanged() {
  std::vector<Unflushed> failed;
  for (const std::vector<std::string>& chain : changed_) {
    fileio::FileError error;
    const fileio::Folder below = Open(chain, error);
    if (!error) error = Within(below).Flush();
    if (!error) continue;
    std::filesystem::path path = destination_.Path();
    for (const std::string& name : chain) path /= name;
    failed.push_back({path.string(), error});
  }
  changed_.clear();
  return failed;
}

}  // namespace k38::unz
