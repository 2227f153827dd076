#pragma once
// One run of the unzip library, inside: the run's archive, destination and selected entries, and
// the unpacking of one entry. The caller's thread has one; each worker has its own, made from it,
// that parks complete files for a batch flush. The run's steps are in Extractor.cpp, the entry's
// in EntryUnpack.cpp.

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "Callbacks.h"
#include "DestinationFolders.h"
#include "EntryPrefetch.h"
#include "EntryView.h"
#include "FileError.h"
#include "Folder.h"
#include "OutputFile.h"
#include "ParallelUnpack.h"
#include "ParkedBatch.h"
#include "Placement.h"
#include "TargetName.h"
#include "UnzDll.h"
#include "ZipDirectory.h"

namespace k38::unz {

struct ArchiveFree {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;
struct ArchiveEntryFree {
  void operator()(struct archive_entry* e) const { archive_entry_free(e); }
};
using ArchiveEntryPtr = std::unique_ptr<struct archive_entry, ArchiveEntryFree>;

class Extraction final : public EntryUnpacker {
 public:
  static constexpr std::size_t kReadBlock = std::size_t{128} * 1024;

  Extraction(const UnzExecRecord& record, Callbacks& cb) : record_(record), cb_(cb) {
    for (uint32_t i = 0; i < record.patternCount; ++i) {
      if (record.patterns[i] != nullptr) patterns_.emplace_back(record.patterns[i]);
    }
  }

  // A worker's extraction: the same archive, directory, destination and entries as `main`; its
  // own callbacks, buffers and record of changed folders.
  Extraction(const Extraction& main, Callbacks& cb)
      : record_(main.record_),
        cb_(cb),
        archive_(main.archive_),
        source_(std::make_unique<EntryPrefetch>(archive_)),
        directory_(main.directory_),
        destination_(main.destination_),
        nameMax_(main.nameMax_),
        buffer_(kReadBlock),
        selected_(main.selected_),
        parks_(true) {}

  int32_t Run();
  Unpacked UnpackEntry(std::size_t job) override;
  bool HasParked() const override { return !parked_.Empty(); }
  bool ParkedBatchFull() const override { return parked_.Full(); }
  bool SettleBefore(std::size_t job) const override;
  void SettleParked(ParkedEntrySettled& settled) override;

 private:
  enum class Written { Done, Kept, Failed, Parked };

  // The run (Extractor.cpp).
  bool OpenArchive();
  bool OpenDestination();
  // The entries to unpack, and the folder entries that hold data, to be reported as damaged;
  // sound folder entries are made on the way when names are kept.
  std::vector<const ZipEntry*> SelectEntries();
  static bool HoldsData(const ZipEntry& e);
  static std::string WithoutTrailingSeparators(std::string name);
  void MakeFolderEntry(const ZipEntry& e);
  // The sizes the directory declares bound what is written (an entry that holds more fails), so
  // a selection larger than the free space is refused before it fills the disk. A selection that
  // fits only with each old file given back before the next new one is written sets inTurn_.
  bool Fits();
  int32_t UnpackInTurn();
  int32_t UnpackOnWorkers(unsigned workers);
  // Tells which unpacked entries a later one replaced on disk (ReplacedEntries.cpp); returns how
  // many.
  int32_t ReportReplaced();
  // Every folder that got new names, flushed once, however the unpacking ended; a failure is
  // reported.
  void FlushChangedFolders();
  bool KeepFolders() const { return (record_.options & UNZ_OPT_DIRNAMES) != 0; }
  bool Replace() const { return (record_.options & UNZ_OPT_OVERWRITE) != 0; }

  // One entry (EntryUnpack.cpp).
  Unpacked Unpack(const ZipEntry& e);
  // Every refusal that needs no decompression: the name, the method, the local header, the
  // folder, an existing file that is kept.
  std::unique_ptr<Placement> Place(const ZipEntry& e);
  static ArchivePtr NewReader(const ZipEntry& e);
  // The entry's header as the engine reads it, into `header`; null after a refusal.
  struct archive_entry* ReadOnlyHeader(const ZipEntry& e, EntryView& view, struct archive* a,
                                       struct archive_entry* header);
  // Unpacks into a new file, flushes and names it, or, on a worker, parks it with `place`.
  // Failed sets `why`, and `inData` when the engine failed on the entry's data (decompression,
  // CRC, authentication code) rather than the disk.
  Written WriteFile(const ZipEntry& e, std::unique_ptr<Placement>& place, struct archive* a,
                    struct archive_entry* ae, std::string& why, bool& inData);
  // What `fate` means for the entry: Done (its folder recorded as changed), Kept (reported), or
  // Failed with `why`.
  Written Settle(const ZipEntry& e, const Placement& place, const FileFate& fate, std::string& why);
  void Refuse(const ZipEntry& e, const std::string& why);
  void Kept(const ZipEntry& e, const std::string& file);
  // An extra field that cannot be parsed was left out of what the engine sees.
  void SkippedField(const ZipEntry& e, const std::string& field);
  void ReportUnpacked(const ZipEntry& e);

  const UnzExecRecord& record_;
  Callbacks& cb_;
  std::vector<std::string> patterns_;
  std::shared_ptr<ByteSource> archive_;    // the file, shared by the workers
  std::unique_ptr<EntryPrefetch> source_;  // this thread's view of it
  ZipDirectory ownDirectory_;
  const ZipDirectory& directory_ = ownDirectory_;  // a worker's is the run's
  fileio::Folder ownDestination_;
  const fileio::Folder& destination_ = ownDestination_;
  std::size_t nameMax_ = 255;
  std::vector<std::uint8_t> buffer_;
  std::vector<std::string> passwords_;
  std::string current_;  // the entry being worked on, as it is shown
  DestinationFolders folders_{destination_};
  std::vector<const ZipEntry*> selected_;  // the run's file entries, in archive order
  std::vector<bool> unpacked_;             // of the caller's extraction: per selected entry
  bool parks_ = false;                     // a worker's: complete files wait for a batch flush
  bool inTurn_ = false;                    // no workers: parked files would not fit
  std::size_t job_ = 0;                    // the entry being worked on
  ParkedBatch parked_;
  FlushPool* flushes_ = nullptr;  // a worker's: the run's
};

}  // namespace k38::unz
