#include "Extractor.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BatchFlush.h"
#include "ByteSource.h"
#include "Callbacks.h"
#include "DestinationFolders.h"
#include "EntryData.h"
#include "EntryPassword.h"
#include "EntryPrefetch.h"
#include "EntryView.h"
#include "FastDecode.h"
#include "FileError.h"
#include "Folder.h"
#include "FreeSpace.h"
#include "MessageText.h"
#include "OutputFile.h"
#include "ParallelUnpack.h"
#include "PatternMatch.h"
#include "ReadAhead.h"
#include "SameTarget.h"
#include "TargetName.h"
#include "WorkerCount.h"
#include "ZipDirectory.h"
#include "ZipRecords.h"

namespace k38::unz {
namespace {

constexpr std::size_t kReadBlock = std::size_t{128} * 1024;
// A data descriptor (with signature and ZIP64 sizes) takes at most this much after the data.
constexpr std::uint64_t kDescriptorRoom = 24;
// How much longer a local header's extra fields may be than the central record's, for the
// prefetch to take in the whole entry (writers put longer time fields in the local header).
constexpr std::uint64_t kLocalExtraRoom = 1024;
// A worker's parked files are flushed together once there are this many or this much: enough
// that one flush serves many small files, few enough that their messages are not long delayed.
constexpr std::size_t kParkedFiles = 256;
constexpr std::uint64_t kParkedBytes = std::uint64_t{64} * 1024 * 1024;

struct ArchiveFree {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;

// Where an entry's file goes, once every check that needs no decompression has passed.
struct Placement {
  TargetName target;
  fileio::Folder below;  // open when the file goes into a folder below the destination
  LocalHeaderResult local;
};

// A complete file under a hidden name, waiting for its batch's flush to be named. The placement
// is kept where it is: the file refers to its folder.
struct ParkedFile {
  std::size_t job = 0;
  const ZipEntry* entry = nullptr;
  std::string shown;
  std::unique_ptr<Placement> place;
  OutputFile out;
};

class Extraction final : public EntryUnpacker {
 public:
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

  int32_t Run() {
    if (!OpenArchive()) return UNZ_ERR_ARCHIVE;
    if (!OpenDestination()) return UNZ_ERR_DESTINATION;
    OutputFile::RemoveStale(destination_);
    selected_ = SelectEntries();
    if (!Fits()) return UNZ_ERR_NO_SPACE;
    const unsigned workers = UnpackWorkers(selected_.size(), cb_.runTotal);
    const int32_t unpacked = workers > 0 ? UnpackOnWorkers(workers) : UnpackInTurn();
    folders_.FlushChanged();
    cb_.Progress(nullptr, 0, 0);
    return unpacked;
  }

  Unpacked UnpackEntry(std::size_t job) override {
    const ZipEntry& e = *selected_[job];
    job_ = job;
    current_ = Printable(e.name);
    cb_.Progress(&current_, 0, e.uncompressedSize);
    if (cb_.Aborted()) return Unpacked::No;
    // The local header, the data and a descriptor, with room for a longer local extra field.
    source_->Load(e.localHeaderOffset, zip::LocalHeader::kSize + e.rawName.size() + e.extra.size() +
                                           kLocalExtraRoom + e.compressedSize + kDescriptorRoom);
    return Unpack(e);
  }

  bool HasParked() const override { return !parked_.empty(); }
  bool ParkedBatchFull() const override {
    return parked_.size() >= kParkedFiles || parkedBytes_ >= kParkedBytes;
  }

  void SettleParked(ParkedEntrySettled& settled) override {
    const fileio::FileError flushed = FlushParked();
    for (ParkedFile& p : parked_) {
      settled.Begin(p.job);
      current_ = p.shown;
      bool ok = false;
      if (flushed) {
        Refuse(*p.entry, "it cannot be written (" + flushed.Message() + ")");
      } else {
        std::string why;
        switch (Commit(*p.entry, *p.place, p.out, why)) {
          case Written::Done:
            ReportUnpacked(*p.entry);
            ok = true;
            break;
          case Written::Failed:
            Refuse(*p.entry, why);
            break;
          case Written::Kept:
          case Written::Parked:
            break;
        }
      }
      settled.End(p.job, ok);
    }
    parked_.clear();  // files not named are removed with their objects
    parkedBytes_ = 0;
  }

 private:
  int32_t UnpackInTurn() {
    int32_t unpacked = 0;
    for (std::size_t i = 0; i < selected_.size() && !cb_.Aborted(); ++i) {
      if (UnpackEntry(i) == Unpacked::Yes) ++unpacked;
    }
    return unpacked;
  }

  // One flush for each file system the parked files are on; their folders are nearly always
  // one or two.
  fileio::FileError FlushParked() const {
    std::set<std::vector<std::string>> flushed;
    for (const ParkedFile& p : parked_) {
      if (!flushed.insert(p.place->target.folders).second) continue;
      if (fileio::FileError error = fileio::FlushBatch(folders_.Within(p.place->below)))
        return error;
    }
    return {};
  }

  int32_t UnpackOnWorkers(unsigned workers) {
    std::vector<TargetName> targets;
    for (const ZipEntry* e : selected_) targets.push_back(MakeTargetName(e->name, KeepFolders()));
    const std::vector<std::size_t> groups = SameTargetGroups(targets);
    std::vector<UnpackJob> jobs;
    for (std::size_t i = 0; i < selected_.size(); ++i) {
      const ZipEntry& e = *selected_[i];
      jobs.push_back({Printable(e.name), e.uncompressedSize, groups[i], e.Encrypted()});
    }
    ParallelUnpack run(record_, cb_, std::move(jobs), workers);
    std::vector<std::unique_ptr<Extraction>> clones;
    std::vector<EntryUnpacker*> unpackers;
    for (unsigned w = 0; w < workers; ++w) {
      clones.push_back(std::make_unique<Extraction>(*this, run.WorkerCallbacks(w)));
      unpackers.push_back(clones.back().get());
    }
    const int32_t unpacked = run.Run(*this, unpackers);
    for (const auto& clone : clones) folders_.Merge(clone->folders_);
    return unpacked;
  }

  bool KeepFolders() const { return (record_.options & UNZ_OPT_DIRNAMES) != 0; }
  bool Replace() const { return (record_.options & UNZ_OPT_OVERWRITE) != 0; }

  bool OpenArchive() {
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

  bool OpenDestination() {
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

  // The entries to unpack, and the folder entries that hold data, to be reported as damaged;
  // sound folder entries are made on the way when names are kept.
  std::vector<const ZipEntry*> SelectEntries() {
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

  static bool HoldsData(const ZipEntry& e) {
    return e.compressedSize != 0 || e.uncompressedSize != 0;
  }
  static std::string WithoutTrailingSeparators(std::string name) {
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    return name;
  }

  // The sizes the directory declares bound what is written (an entry that holds more fails), so
  // a selection larger than the free space is refused before it fills the disk.
  bool Fits() {
    std::uint64_t free = 0;
    if (fileio::FreeSpaceOf(destination_, free)) return true;  // unknown: the writes will tell
    if (cb_.runTotal <= free) return true;
    cb_.Message(UNZ_MSG_ERROR, nullptr,
                "Unable to unpack into " + Quoted(record_.destination) + ": the files need " +
                    std::to_string(cb_.runTotal) + " bytes, and only " + std::to_string(free) +
                    " bytes are free.");
    return false;
  }

  void Refuse(const ZipEntry& e, const std::string& why) {
    cb_.Message(UNZ_MSG_ERROR, &current_, Quoted(e.name) + " was not unpacked: " + why + ".");
    cb_.EntryFailed(current_, why);
  }

  void Kept(const ZipEntry& e, const std::string& file) {
    cb_.Message(
        UNZ_MSG_WARNING, &current_,
        Quoted(e.name) + " was not unpacked: " + Quoted(file) + " exists already and is kept.");
  }

  void MakeFolderEntry(const ZipEntry& e) {
    current_ = Printable(e.name);
    const TargetName t = MakeFolderTargetName(e.name);
    if (!t.ok) return;
    fileio::FileError error;
    folders_.Open(t.folders, error);
    if (error) Refuse(e, "its folder cannot be created (" + error.Message() + ")");
  }

  Unpacked Unpack(const ZipEntry& e) {
    std::unique_ptr<Placement> place = Place(e);
    if (!place) return Unpacked::No;
    // The engine sees the entry's local header and data, and at most a data descriptor after it.
    const std::uint64_t regionEnd = std::min(
        directory_.directoryStart, place->local.dataStart + e.compressedSize + kDescriptorRoom);
    const std::uint64_t length = regionEnd - place->local.headerStart;
    EntryPassword password(cb_, current_, passwords_);
    const std::uint64_t runDoneBefore = cb_.runDone;
    Unpacked outcome = Unpacked::Yes;
    for (;;) {
      EntryView view(*source_, place->local.headerStart, length, SingleEntryDirectory(e, length),
                     buffer_);
      ArchivePtr a = NewReader();
      password.Attach(a.get());
      struct archive_entry* ae = ReadOnlyHeader(e, view, a.get());
      if (ae == nullptr) return Unpacked::No;
      std::string why;
      bool inData = false;
      switch (WriteFile(e, place, a.get(), ae, why, inData)) {
        case Written::Done:
          break;
        case Written::Parked:
          outcome = Unpacked::Parked;
          break;
        case Written::Kept:
          return Unpacked::No;
        case Written::Failed:
          if (inData && e.Encrypted() && password.RetryAfterDataFailure()) {
            cb_.runDone = runDoneBefore;  // the attempt's bytes are gone with its file
            continue;
          }
          if (inData && e.Encrypted()) why = password.Refusal().value_or(why);
          Refuse(e, why);
          return Unpacked::No;
      }
      break;
    }
    if (const std::optional<std::string> typed = password.Accepted();
        typed && std::find(passwords_.begin(), passwords_.end(), *typed) == passwords_.end()) {
      passwords_.push_back(*typed);  // later entries try it before asking
    }
    if (outcome == Unpacked::Yes) ReportUnpacked(e);
    return outcome;
  }

  void ReportUnpacked(const ZipEntry& e) {
    cb_.Message(UNZ_MSG_INFO, &current_, "Unpacked " + Quoted(e.name) + ".");
  }

  // Every refusal that needs no decompression: the name, the method, the local header, the
  // folder, an existing file that is kept.
  std::unique_ptr<Placement> Place(const ZipEntry& e) {
    switch (e.kind) {
      case ZipEntryKind::File:
        break;
      case ZipEntryKind::Folder:
        Refuse(e, "it is marked as a folder but holds data, so the entry is damaged");
        return nullptr;
      case ZipEntryKind::Link:
        Refuse(e, "it is a link, and links are not created");
        return nullptr;
      case ZipEntryKind::Special:
        Refuse(e, "it is a special file (a pipe, a device or a socket), and those are not created");
        return nullptr;
    }
    auto place = std::make_unique<Placement>();
    place->target = MakeTargetName(e.name, KeepFolders());
    if (!place->target.ok) {
      Refuse(e, place->target.refusal);
      return nullptr;
    }
    if (place->target.file.size() > nameMax_) {
      Refuse(e, "its name is too long for the file system");
      return nullptr;
    }
    if (e.StrongEncryption()) {
      Refuse(e, "it uses an encryption method that is not supported");
      return nullptr;
    }
    place->local = LocateLocalHeader(*source_, directory_, e);
    if (!place->local.ok) {
      Refuse(e, place->local.error);
      return nullptr;
    }
    fileio::FileError error;
    place->below = folders_.Open(place->target.folders, error);
    if (error) {
      Refuse(e, "its folder cannot be opened (" + error.Message() + ")");
      return nullptr;
    }
    if (!Replace() && folders_.Within(place->below).Has(place->target.file)) {
      Kept(e, place->target.file);
      return nullptr;
    }
    return place;
  }

  static ArchivePtr NewReader() {
    ArchivePtr a(archive_read_new());
    if (!a) throw std::bad_alloc();
    archive_read_support_format_zip_seekable(a.get());
    return a;
  }

  // The entry's header as the engine reads it; null after a refusal.
  struct archive_entry* ReadOnlyHeader(const ZipEntry& e, EntryView& view, struct archive* a) {
    if (view.Open(a) != ARCHIVE_OK) {
      Refuse(e, "the decompression engine cannot open it (" + EngineError(a, "unknown") + ")");
      return nullptr;
    }
    struct archive_entry* ae = nullptr;
    const int r = archive_read_next_header(a, &ae);
    if (r == ARCHIVE_WARN) {
      cb_.Message(UNZ_MSG_TRACE, &current_, EngineError(a, "warning"));
    } else if (r != ARCHIVE_OK) {
      Refuse(e, "its header cannot be read (" + EngineError(a, "no entry") + ")");
      return nullptr;
    }
    if (archive_entry_filetype(ae) != AE_IFREG) {
      Refuse(e, "it is a special file (a pipe, a device or a socket), and those are not created");
      return nullptr;
    }
    return ae;
  }

  enum class Written { Done, Kept, Failed, Parked };

  // Unpacks into a new file and names it, or, on a worker, parks it with `place`. Failed sets
  // `why`, and `inData` when the engine failed on the entry's data (decompression, CRC,
  // authentication code) rather than the disk.
  Written WriteFile(const ZipEntry& e, std::unique_ptr<Placement>& place, struct archive* a,
                    struct archive_entry* ae, std::string& why, bool& inData) {
    fileio::FileError error;
    OutputFile out(folders_.Within(place->below), error);
    if (!out.IsOpen()) {
      why = "it cannot be written (" + error.Message() + ")";
      return Written::Failed;
    }
    const std::optional<std::string> decoded =
        FastDecode(*source_, place->local.dataStart, e, out, cb_, current_, inData);
    why = decoded ? *decoded : CopyEntryData(a, e.uncompressedSize, out, cb_, current_, inData);
    if (!why.empty()) return Written::Failed;
    if (archive_entry_mtime_is_set(ae)) {
      out.SetModificationTime(archive_entry_mtime(ae), archive_entry_mtime_nsec(ae));
    }
    if (!parks_) return Commit(e, *place, out, why);
    if ((error = out.Park())) {
      why = "it cannot be written (" + error.Message() + ")";
      return Written::Failed;
    }
    parkedBytes_ += e.uncompressedSize;
    parked_.push_back({job_, &e, current_, std::move(place), std::move(out)});
    return Written::Parked;
  }

  // Names the complete file. Failed sets `why`.
  Written Commit(const ZipEntry& e, const Placement& place, OutputFile& out, std::string& why) {
    fileio::FileError error;
    switch (out.CommitAs(place.target.file, Replace(), error)) {
      case OutputFile::Commit::Done:
        folders_.Changed(place.target.folders);
        return Written::Done;
      case OutputFile::Commit::Kept:
        Kept(e, place.target.file);
        return Written::Kept;
      case OutputFile::Commit::Failed:
        break;
    }
    why = "it cannot be written as " + Quoted(place.target.file) + " (" + error.Message() + ")";
    return Written::Failed;
  }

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
  bool parks_ = false;                     // a worker's: complete files wait for a batch flush
  std::size_t job_ = 0;                    // the entry being worked on
  std::vector<ParkedFile> parked_;
  std::uint64_t parkedBytes_ = 0;
};

}  // namespace

int32_t RunExtraction(const UnzExecRecord& record) {
  Callbacks cb(record);
  return Extraction(record, cb).Run();
}

}  // namespace k38::unz
