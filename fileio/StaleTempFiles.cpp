#include "StaleTempFiles.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Process.h"

namespace k38::fileio {

namespace {

// The process id in a name "<prefix><digits>-<rest>", or nothing for a name of another form.
std::optional<std::uint64_t> OwnerOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  std::uint64_t id = 0;
  const auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), id);
  // No process has the id 0, so no file of ours carries it.
  if (failed != std::errc() || end == name.data() || id == 0) return std::nullopt;
  const std::string_view rest(end, static_cast<std::size_t>(name.data() + name.size() - end));
  if (rest.size() < 2 || rest.front() != '-') return std::nullopt;
  return id;
}

}  // namespace

int RemoveStaleTempFiles(const Folder& folder, std::string_view prefix) {
  int removed = 0;
  FileError unlisted;  // a folder that cannot be listed has nothing removed from it
  const std::uint64_t self = CurrentProcessId();
  for (const std::string& name : folder.Names(unlisted)) {
    const std::optional<std::uint64_t> owner = OwnerOf(name, prefix);
    if (!owner || *owner == self || ProcessRuns(*owner)) continue;
    // Only a regular file: a link of such a name is not ours to judge by its target.
    if (!folder.RemoveFile(name)) ++removed;
  }
  return removed;
}

}  // namespace k38::fileio
