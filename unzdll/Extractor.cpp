#include "Extractor.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Extraction.h"
#include "FreeSpace.h"
#include "MessageText.h"
#include "PatternMatch.h"
#include "Process.h"
#include "ReadAhead.h"
#include "SameTarget.h"
#include "WorkerCount.h"

namespace k38::unz {
namespace {

// Left to the rest of the program (the windows, the host's own files) whatever the limit.
constexpr std::size_t kOpenFilesKept = 256;

// A parked file kept open is named in one step instead of two (a hidden name, then its own), but
// holds a handle until its batch is flushed: the workers share half of what the process may
// still open.
std::size_t OpenParkedFilesPerWorker(unsigned workers) {
  const std::size_t limit = fileio::OpenFileLimit();
  if (limit <= kOpenFilesKept || workers == 0) return 0;
  return (limit - kOpenFilesKept) / 2 / workers;
}

}  // namespace

int32_t Extraction::Run() {
  if (!OpenArchive()) return UNZ_ERR_ARCHIVE;
  if (!OpenDestination()) return UNZ_ERR_DESTINATION;
  OutputFile::RemoveStale(destination_);
  selected_ = SelectEntries();
  if (!Fits()) return UNZ_ERR_NO_SPACE;
  const unsigned workers = UnpackWorkers(selected_.size(), cb_.runTotal);
  unpacked_.assign(selected_.size(), false);
  const int32_t unpacked = workers > 0 ? UnpackOnWorkers(workers) : UnpackInTurn();
  // Counted as the files the run left: an entry a later one replaced is not among them.
  const int32_t replaced = ReportReplaced();
  folders_.FlushChanged();
  cb_.Progress(nullptr, 0, 0);
  return unpacked - replaced;
}

int32_t Extraction::UnpackInTurn() {
  int32_t unpacked = 0;
  for (std::size_t i = 0; i < selected_.size() && !cb_.Aborted(); ++i) {
    unpacked_[i] = UnpackEntry(i) == Unpacked::Yes;
    if (unpacked_[i]) ++unpacked;
  }
  return unpacked;
}

int32_t Extraction::UnpackOnWorkers(unsigned workers) {
  std::vector<TargetName> targets;
  for (const ZipEntry* e : selected_) targets.push_back(MakeTargetName(e->name, KeepFolders()));
  const std::vector<std::size_t> groups = SameTargetGroups(targets);
  std::vector<UnpackJob> jobs;
  for (std::size_t i = 0; i < selected_.size(); ++i) {
    const ZipEntry& e = *selected_[i];
    jobs.push_back({Printable(e.name), e.uncompressedSize, groups[i], e.Encrypted()});
  }
  // Declared before the pool, so they outlive it: when an exception leaves the caller's thread,
  // the pool's destructor joins workers that may still be using them.
  std::vector<std::unique_ptr<Extraction>> clones;
  std::vector<EntryUnpacker*> unpackers;
  ParallelUnpack run(record_, cb_, std::move(jobs), workers);
  const std::size_t openBudget = OpenParkedFilesPerWorker(workers);
  for (unsigned w = 0; w < workers; ++w) {
    clones.push_back(std::make_unique<Extraction>(*this, run.WorkerCallbacks(w)));
    clones.back()->openParkedBudget_ = openBudget;
    unpackers.push_back(clones.back().get());
  }
  const int32_t unpacked = run.Run(*this, unpackers);
  for (std::size_t i = 0; i < selected_.size(); ++i) unpacked_[i] = run.EntryUnpacked(i);
  for (const auto& clone : clones) folders_.Merge(clone->folders_);
  return unpacked;
}

bool Extraction::OpenArchive() {
  fileio::FileError error;
  std::unique_ptr<FileByteSource> file = FileByteSource::Open(record_.archivePath, error);
  ZipReadResult read;
  if (file) {
    ReadAhead ahead(*file);
    read = ReadZipDirectory(ahead);
  }
  if (!file || !read.ok) {
    cb_.Message(UNZ_MSG_ERROR, nullptr,
                "Unable to read the Zip file " + Quoted(record_.archivePath) + ": " +
                    (file ? read.error : error.Message()) + ".");
    return false;
  }
  ownDirectory_ = std::move(read.directory);
  archive_ = std::move(file);
  source_ = std::make_unique<EntryPrefetch>(archive_);
  return true;
}

bool Extraction::OpenDestination() {
  fileio::FileError error;
  ownDestination_ = fileio::Folder::Open(record_.destination, error);
  if (error) {
    cb_.Message(UNZ_MSG_ERROR, nullptr,
                "The destination folder " + Quoted(record_.destination) +
                    " cannot be opened: " + error.Message() + ".");
    return false;
  }
  nameMax_ = destination_.NameMax();
  buffer_.resize(kReadBlock);
  return true;
}

std::vector<const ZipEntry*> Extraction::SelectEntries() {
  std::vector<const ZipEntry*> selected;
  for (const ZipEntry& e : directory_.entries) {
    if (e.kind == ZipEntryKind::Folder) {
      if (HoldsData(e)) {
        if (MatchesAnyPattern(WithoutTrailingSeparators(e.name), patterns_)) {
          selected.push_back(&e);
        }
      } else if (KeepFolders()) {
        MakeFolderEntry(e);
      }
    } else if (MatchesAnyPattern(e.name, patterns_)) {
      selected.push_back(&e);
      cb_.runTotal += e.uncompressedSize;
    }
  }
  return selected;
}

bool Extraction::HoldsData(const ZipEntry& e) {
  return e.compressedSize != 0 || e.uncompressedSize != 0;
}

std::string Extraction::WithoutTrailingSeparators(std::string name) {
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  return name;
}

bool Extraction::Fits() {
  std::uint64_t free = 0;
  if (fileio::FreeSpaceOf(destination_, free)) return true;  // unknown: the writes will tell
  if (cb_.runTotal <= free) return true;
  cb_.Message(UNZ_MSG_ERROR, nullptr,
              "Unable to unpack into " + Quoted(record_.destination) + ": the files need " +
                  std::to_string(cb_.runTotal) + " bytes, and only " + std::to_string(free) +
                  " bytes are free.");
  return false;
}

void Extraction::MakeFolderEntry(const ZipEntry& e) {
  current_ = Printable(e.name);
  const TargetName t = MakeFolderTargetName(e.name);
  if (!t.ok) return;
  fileio::FileError error;
  folders_.Open(t.folders, error);
  if (error) Refuse(e, "its folder cannot be created (" + error.Message() + ")");
}

int32_t RunExtraction(const UnzExecRecord& record) {
  Callbacks cb(record);
  return Extraction(record, cb).Run();
}

}  // namespace k38::unz
