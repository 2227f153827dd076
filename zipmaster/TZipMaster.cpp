#include "TZipMaster.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "FreeSpace.h"
#include "PathKind.h"
#include "PatternMatch.h"
#include "Printable.h"
#include "ReadAhead.h"
#include "SpaceNeed.h"

namespace k38 {
namespace fs = std::filesystem;

TZipExtrOptions::TZipExtrOptions(std::initializer_list<TZipExtrOption> options) {
  for (TZipExtrOption o : options) Include(o);
}
TZipExtrOptions& TZipExtrOptions::Include(TZipExtrOption option) {
  bits_ |= Bit(option);
  return *this;
}
TZipExtrOptions& TZipExtrOptions::Exclude(TZipExtrOption option) {
  bits_ &= ~Bit(option);
  return *this;
}

namespace {

// Texts are built by appending (GCC 12 warns falsely, -Wrestrict, when text is inserted in
// front of a string and optimised).
template <typename... Parts>
std::string Text(const Parts&... parts) {
  std::string s;
  ((s += parts), ...);
  return s;
}

using text::Quoted;

// "/" separates names on both systems; "\\" only where the system says so.
constexpr bool kBackslashSeparates = fs::path::preferred_separator == '\\';

bool IsSeparator(char c) { return c == '/' || (kBackslashSeparates && c == '\\'); }

// Version numbers as the user knows them: 152 is "1.52".
std::string VersionText(int v) {
  const int minor = v % 100;
  return Text(std::to_string(v / 100), minor < 10 ? ".0" : ".", std::to_string(minor));
}

class BusyCursor {
 public:
  explicit BusyCursor(ZipHost& host) : host_(host) { host_.SetBusy(true); }
  ~BusyCursor() { host_.SetBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  ZipHost& host_;
};

// The archive's directory, or null when the file went away before it could be opened (then,
// as for a missing file, there is nothing to say).
std::optional<ZipReadResult> ReadArchive(const std::string& path) {
  fileio::FileError error;
  auto source = FileByteSource::Open(path, error);
  if (source) {
    ReadAhead ahead(*source);
    return ReadZipDirectory(ahead);
  }
  if (error.Is(std::errc::no_such_file_or_directory)) return std::nullopt;
  ZipReadResult failed;
  if (error.IsNotRegularFile()) {
    failed.error = error.Is(std::errc::is_a_directory)
                       ? std::string("it is a folder")
                       : Text("it is not a regular file (a pipe, a device or a socket)");
  } else {
    failed.error = Text("it cannot be opened (", error.Message(), ")");
  }
  return failed;
}

// Whole megabytes as the user reads them, rounded towards the side that does not mislead: what
// is needed up, what is free down.
constexpr std::uint64_t kMegabyte = std::uint64_t{1024} * 1024;
std::string MegabytesUp(std::uint64_t bytes) {
  return std::to_string(bytes / kMegabyte + (bytes % kMegabyte != 0 ? 1 : 0));
}
std::string MegabytesDown(std::uint64_t bytes) { return std::to_string(bytes / kMegabyte); }

// The two irregularities the format's reading goes on after, as the warnings the user sees.
std::vector<std::string> IrregularityWarnings(const std::string& path, const ZipDirectory& d) {
  std::vector<std::string> shown;
  if (d.directoryShift != 0) {
    const auto by =
        static_cast<std::uint64_t>(d.directoryShift < 0 ? -d.directoryShift : d.directoryShift);
    shown.push_back(Text("Warning: the central directory of the Zip file ", Quoted(path),
                         " does not start where its end record says (", std::to_string(by),
                         d.directoryShift > 0 ? " bytes later" : " bytes earlier",
                         "); it is read from where it starts."));
  }
  if (d.trailingIrregular) {
    shown.push_back(Text("Warning: the Zip file ", Quoted(path), " has ",
                         std::to_string(d.trailingBytes),
                         " bytes after its end record; they are ignored."));
  }
  return shown;
}

}  // namespace

TZipMaster::TZipMaster(ZipHost& host) : host_(host) {}

void TZipMaster::Report(const std::string& text, Keep keep) {
  if (keep == Keep::AsError) messages_.push_back({TZipMessageLevel::Error, {}, text});
  if (!unattended_) host_.ShowComponentMessage(text);
}

void TZipMaster::SetZipFileName(const std::string& path) {
  entries_.clear();
  zipFileName_ = path;
  if (path.empty()) return;
  if (fileio::KindOf(path) == fileio::PathKind::Missing) return;

  std::optional<ZipReadResult> read;
  {
    BusyCursor busy(host_);
    read = ReadArchive(path);
  }
  if (!read) return;
  if (!read->ok) {
    zipFileName_.clear();
    Report(Text("Unable to read the Zip file ", Quoted(path), ": ", read->error, "."), Keep::No);
    return;
  }
  for (const ZipEntry& e : read->directory.entries) {
    if (e.kind != ZipEntryKind::Folder) entries_.push_back(e);
  }
  for (const std::string& text : IrregularityWarnings(path, read->directory)) {
    Report(text, Keep::No);
  }
}

void TZipMaster::SetDLLDirectory(const std::string& directory) {
  dllDirectory_ = directory;
  // The root keeps its only separator.
  while (dllDirectory_.size() > 1 && IsSeparator(dllDirectory_.back())) dllDirectory_.pop_back();
}

bool TZipMaster::Load_Unz_Dll() {
  if (library_.IsOpen()) return true;
  return LoadOnce();
}

bool TZipMaster::LoadOnce() {
  std::string file = UnzDllName;
  if (!dllDirectory_.empty()) {
    const fs::path inData = fs::path(dllDirectory_) / UnzDllName;
    const fileio::PathKind kind = fileio::KindOf(inData);
    if (kind != fileio::PathKind::Missing && kind != fileio::PathKind::Unknown) {
      file = inData.string();
      // The loader searches for a name without a separator; a path in the current folder has one.
      if (std::none_of(file.begin(), file.end(), IsSeparator)) {
        file = (fs::path(".") / file).string();
      }
    }
  }
  std::string error;
  if (!library_.Open(file, error)) {
    Report(Text("Unable to load the unzip library ", Quoted(file),
                file == UnzDllName ? Text(" (it is neither in ", Quoted(dllDirectory_),
                                          " nor on the system's library path).")
                                   : std::string(".")),
           Keep::AsError);
    return false;
  }
  if (library_.Exec() == nullptr) {
    Report(Text("The unzip library ", Quoted(file), " has no entry point \"UnzDllExec\"."),
           Keep::AsError);
  }
  if (library_.Version() == nullptr) {
    Report(Text("The unzip library ", Quoted(file), " has no entry point \"GetUnzDllVersion\"."),
           Keep::AsError);
  }
  return true;
}

int TZipMaster::UnzVers() const {
  return library_.IsOpen() && library_.Version() != nullptr ? library_.Version()() : 0;
}

bool TZipMaster::HadErrors() const {
  for (const TZipMessage& m : messages_) {
    if (m.level == TZipMessageLevel::Error) return true;
  }
  return false;
}

std::vector<std::string> TZipMaster::ErrorTexts() const {
  std::vector<std::string> texts;
  for (const TZipMessage& m : messages_) {
    if (m.level == TZipMessageLevel::Error) texts.push_back(m.text);
  }
  return texts;
}

int TZipMaster::Extract() {
  successCnt_ = 0;
  messages_.clear();
  if (zipFileName_.empty()) {
    Report("Unable to extract files: no readable Zip file is open.", Keep::AsError);
    return 0;
  }
  if (fileio::KindOf(zipFileName_) != fileio::PathKind::File) {
    Report(Text("Unable to extract files: the Zip file ", Quoted(zipFileName_), " does not exist."),
           Keep::AsError);
    return 0;
  }
  if (!library_.IsOpen() && !LoadOnce()) return 0;
  const std::string from = Text("Unable to extract files from ", Quoted(zipFileName_), ": ");
  const std::string lib = Text("the unzip library ", Quoted(library_.File()));
  if (library_.Exec() == nullptr) {
    Report(Text(from, lib, " has no entry point \"UnzDllExec\"."), Keep::AsError);
    return 0;
  }
  if (library_.Version() == nullptr) {
    // Without a version we cannot know the record it expects; we hand it nothing.
    Report(Text(from, lib, " does not tell its version (no entry point \"GetUnzDllVersion\")."),
           Keep::AsError);
    return 0;
  }
  const int version = library_.Version()();
  if (version < MinUnzDllVersion) {
    Report(Text(from, lib, " is version ", VersionText(version), "; version ",
                VersionText(MinUnzDllVersion), " or later is needed."),
           Keep::AsError);
    return 0;
  }
  // Unpacking into the working directory instead would scatter the files over whatever is there.
  if (extrBaseDir_.empty() || fileio::KindOf(extrBaseDir_) != fileio::PathKind::Folder) {
    Report(Text(from, "the destination folder ", Quoted(extrBaseDir_), " does not exist."),
           Keep::AsError);
    return 0;
  }
  if (!FitsDestination()) return 0;
  return ExtractWithLibrary();
}

// The declared sizes bound what the library writes (an entry holding more fails), so the check
// keeps a bomb or a full disk from being noticed only once the disk is full. Files take whole
// allocation units; those the run replaces give their room back, and the library unpacks in turn
// when only that lets the run fit (fileio/SpaceNeed.h).
bool TZipMaster::FitsDestination() {
  fileio::FileError error;
  const fileio::Folder folder = fileio::Folder::Open(extrBaseDir_, error);
  std::uint64_t free = 0;
  if (error || fileio::FreeSpaceOf(folder, free)) return true;
  // Without folder names every file lands in the destination under its last name component.
  const bool replaces =
      extrOptions_.Contains(ExtrOverWrite) && !extrOptions_.Contains(ExtrDirNames);
  fileio::SpaceEstimate estimate(folder);
  for (const ZipEntry& e : entries_) {
    if (!MatchesAnyPattern(e.name, fSpecArgs_)) continue;
    const std::size_t slash = e.name.find_last_of("/\\");
    estimate.Add(slash == std::string::npos ? e.name : e.name.substr(slash + 1), e.uncompressedSize,
                 replaces);
  }
  if (estimate.AllAtOnce() <= free) return true;
  const fileio::SpaceNeed need = estimate.Need();
  const std::uint64_t needed = std::min(need.allAtOnce, need.inTurn);
  if (needed <= free) return true;
  Report(Text("Not enough free space on the drive of ", extrBaseDir_, ": the livery needs ",
              MegabytesUp(needed), " MB, ", MegabytesDown(free), " MB are free."),
         Keep::AsError);
  return false;
}

}  // namespace k38
