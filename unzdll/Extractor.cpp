#include "Extractor.h"

#include <algorithm>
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
#include "SpaceNeed.h"
#include "WorkerCount.h"

namespace k38::unz {
namespace {

// Left to the rest of the program (the windows, the host's own files) whatever the limit.
constexpr std::size_t kOpenFilesKept = 256;
// How many of the workers' flushes may wait for the disk at once: enough that a batch's flushes
// reach the disk together, few enough that on one or two cores their hand-overs cost little.
constexpr unsigned kFlushThreads = 32;

// A parked file holds its handle until it is named, for its flush to report its own write-out
// errors: the workers share half of what the process may still open, and where that is nothing
// each file is flushed and named on its own.
std::size_t OpenParkedFilesPerWorker(unsigned workers) {
  const std::size_t limit = fileio::OpenFileLimit();
  if (limit <= kOpenFilesKept || workers == 0) return 1;
  return std::max<std::size_t>(1, (limit - kOpenFilesKept) / 2 / workers);
}

}  // namespace

int32_t Extraction::Run() {
  if (!OpenArchive()) return UNZ_ERR_ARCHIVE;
  if (!OpenDestination()) return UNZ_ERR_DESTINATION;
  OutputFile::RemoveStale(destination_);
  selected_ = SelectEntries();
  if (!Fits()) return UNZ_ERR_NO_SPACE;
  const unsigned workers = inTurn_ ? 0 : UnpackWorkers(selected_.size(), cb_.runTotal);
  unpacked_.assign(selected_.size(), false);
  int32_t unpacked = 0;
  try {
    unpacked = workers > 0 ? UnpackOnWorkers(workers) : UnpackInTurn();
  } catch (...) {
    // What was named stays; its names reach the disk all the same.
    try {
      FlushChangedFolders();
    } catch (...) {
      // The first error is the run's, whatever the flush's report meets.
    }
    throw;
  }
  // Counted as the files the run left: an entry a later one replaced is not among them.
  const int32_t replaced = ReportReplaced();
  FlushChangedFolders();
  cb_.Progress(nullptr, 0, 0);
  return unpacked - replaced;
}

void Extraction::FlushChangedFolders() {
  for (const DestinationFolders::Unflushed& folder : folders_.FlushChanged()) {
    cb_.Message(UNZ_MSG_ERROR, nullptr,
                "The names given in " + Quoted(folder.path) +
                    " may not survive a power cut: the folder cannot be flushed (" +
                    folder.error.Message() + ").");
  }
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
  FlushPool flushes(kFlushThreads);
  // Declared before the pool, so they outlive it: the pool joins its workers, which use them, on
  // its way out too.
  std::vector<std::unique_ptr<Extraction>> clones;
  std::vector<EntryUnpacker*> unpackers;
  ParallelUnpack run(record_, cb_, std::move(jobs), workers);
  const std::size_t openFiles = OpenParkedFilesPerWorker(workers);
  for (unsigned w = 0; w < workers; ++w) {
    clones.push_back(std::make_unique<Extraction>(*this, run.WorkerCallbacks(w)));
    clones.back()->parked_ = ParkedBatch(openFiles);
    clones.back()->flushes_ = &flushes;
    unpackers.push_back(clones.back().get());
  }
  // The workers have stopped when Run returns or throws; what they named is flushed either way.
  struct MergeFolders {
    Extraction& main;
    const std::vector<std::unique_ptr<Extraction>>& clones;
    ~MergeFolders() {
      for (const auto& clone : clones) main.folders_.Merge(clone->folders_);
    }
  } merge{*this, clones};
  const int32_t unpacked = run.Run(*this, unpackers);
  for (std::size_t i = 0; i < selected_.size(); ++i) unpacked_[i] = run.EntryUnpacked(i);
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
  fileio::SpaceEstimate estimate(destination_);
  for (const ZipEntry* e : selected_) {
    const TargetName t = MakeTargetName(e->name, KeepFolders());
    estimate.Add(t.file, e->uncompressedSize, Replace() && t.ok && t.folders.empty());
  }
  if (estimate.AllAtOnce() <= free) return true;
  const fileio::SpaceNeed need = estimate.Need();
  inTurn_ = need.inTurn <= free;
  if (inTurn_) return true;
  cb_.Message(UNZ_MSG_ERROR, nullptr,
              "Unable to unpack into " + Quoted(record_.destination) + ": the files need " +
                  std::to_string(need.inTurn) + " bytes, and only " + std::to_string(free) +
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
