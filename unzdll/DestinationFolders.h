#pragma once
// The destination of a run and the folders below it that the run opens: created as needed,
// never reached through a link, rid of what killed runs left in them, and flushed once at the
// end where they got new names.

#include <set>
#include <string>
#include <vector>

#include "FileError.h"
#include "Folder.h"

namespace k38::unz {

class DestinationFolders {
 public:
  /// `destination` must outlive this object; it may still be opened after it is made.
  explicit DestinationFolders(const fileio::Folder& destination) : destination_(destination) {}

  /// The folder chain below the destination, created as needed; an empty chain opens nothing
  /// (the destination itself). A link (or a file) in the way is an error, never a way out.
  fileio::Folder Open(const std::vector<std::string>& chain, fileio::FileError& error);
  /// The folder a file goes into: `below` when it is open, else the destination.
  const fileio::Folder& Within(const fileio::Folder& below) const {
    return below.IsOpen() ? below : destination_;
  }

  /// The folder `chain` got a new name in it.
  void Changed(const std::vector<std::string>& chain) { changed_.insert(chain); }
  /// Takes over what `other` (a worker's, of the same destination) recorded.
  void Merge(DestinationFolders& other);
  /// A folder whose new names may not have reached the disk.
  struct Unflushed {
    std::string path;  ///< as the folder was opened
    fileio::FileError error;
  };
  /// The names given during the run reach the disk with one flush per folder, not one per file.
  /// Returns the folders whose flush (or opening for it) failed, with the system's reason.
  std::vector<Unflushed> FlushChanged();

 private:
  const fileio::Folder& destination_;
  std::set<std::vector<std::string>> changed_;
  std::set<std::vector<std::string>> cleaned_;
};

}  // namespace k38::unz
