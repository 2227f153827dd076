// One entry of a run: every check that needs no decompression, the decoding into a new file,
// and its name, given once the file is flushed on its own or, on a worker, with its batch.

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "EntryAttributes.h"
#include "EntryData.h"
#include "EntryPassword.h"
#include "Extraction.h"
#include "FastDecode.h"
#include "MessageText.h"
#include "ZipRecords.h"

namespace k38::unz {
namespace {

// A data descriptor (with signature and ZIP64 sizes) takes at most this much after the data.
constexpr std::uint64_t kDescriptorRoom = 24;
// How much longer a local header's extra fields may be than the central record's, for the
// prefetch to take in the whole entry (writers put longer time fields in the local header).
constexpr std::uint64_t kLocalExtraRoom = 1024;

}  // namespace

Unpacked Extraction::UnpackEntry(std::size_t job) {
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

// Only a file that lands where the file parked last does may follow it unsettled (replacing it
// in the batch): any other member of the group finds the disk as the parked ones leave it.
bool Extraction::SettleBefore(std::size_t job) const {
  return !parked_.Empty() &&
         !(Replace() && parked_.EndsAt(MakeTargetName(selected_[job]->name, KeepFolders())));
}

void Extraction::SettleParked(ParkedEntrySettled& settled) {
  for (SettledEntry& s : parked_.Flush(*flushes_).NameAll(Replace())) {
    settled.Begin(s.entry.job);
    current_ = s.entry.shown;
    const ZipEntry& e = *s.entry.entry;
    std::string why;
    const Written written = Settle(e, *s.entry.place, s.fate, why);
    if (written == Written::Done) ReportUnpacked(e);
    if (written == Written::Failed) Refuse(e, why);
    settled.End(s.entry.job, written == Written::Done);
  }
}

void Extraction::Refuse(const ZipEntry& e, const std::string& why) {
  cb_.Message(UNZ_MSG_ERROR, &current_, Quoted(e.name) + " was not unpacked: " + why + ".");
  cb_.EntryFailed(current_, why);
}

void Extraction::SkippedField(const ZipEntry& e, const std::string& field) {
  cb_.Message(UNZ_MSG_WARNING, &current_,
              Quoted(e.name) + ": " + field + " is damaged and was skipped.");
}

void Extraction::Kept(const ZipEntry& e, const std::string& file) {
  cb_.Message(
      UNZ_MSG_WARNING, &current_,
      Quoted(e.name) + " was not unpacked: " + Quoted(file) + " exists already and is kept.");
}

Unpacked Extraction::Unpack(const ZipEntry& e) {
  std::unique_ptr<Placement> place = Place(e);
  if (!place) return Unpacked::No;
  // The engine sees the entry's local header and data, and at most a data descriptor after it.
  const std::uint64_t regionEnd = std::min(
      directory_.directoryStart, place->local.dataStart + e.compressedSize + kDescriptorRoom);
  const std::uint64_t dataLength = regionEnd - place->local.dataStart;
  std::vector<std::string> skipped;
  const std::vector<std::uint8_t> header = LocalHeaderForEngine(*source_, place->local, &skipped);
  if (header.empty()) {
    Refuse(e, "the archive could not be read");
    return Unpacked::No;
  }
  const std::vector<std::uint8_t> single =
      SingleEntryDirectory(e, header.size() + dataLength, &skipped);
  for (const std::string& field : skipped) SkippedField(e, field);
  EntryPassword password(
      cb_, current_, passwords_,
      e.method == zip::kMethodAes ? PasswordCheck::TwoBytes : PasswordCheck::OneByte);
  const std::uint64_t runDoneBefore = cb_.runDone;
  Unpacked outcome = Unpacked::Yes;
  for (;;) {
    EntryView view(*source_, header, place->local.dataStart, dataLength, single, buffer_);
    ArchivePtr a = NewReader(e);
    // The engine's own entry object may be missing after a failed allocation, unreported; ours
    // is checked.
    const ArchiveEntryPtr header(archive_entry_new());
    if (!header) throw std::bad_alloc();
    password.Attach(a.get());
    struct archive_entry* ae = ReadOnlyHeader(e, view, a.get(), header.get());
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
        // The engine words a failed read of the archive as a truncated entry.
        if (view.ReadFailed()) why = FaultText(DataFault::Unreadable);
        if (inData && e.Encrypted() && password.RetryAfterDataFailure(why)) {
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

void Extraction::ReportUnpacked(const ZipEntry& e) {
  cb_.Message(UNZ_MSG_INFO, &current_, "Unpacked " + Quoted(e.name) + ".");
}

std::unique_ptr<Placement> Extraction::Place(const ZipEntry& e) {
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

ArchivePtr Extraction::NewReader(const ZipEntry& e) {
  ArchivePtr a(archive_read_new());
  if (!a) throw std::bad_alloc();
  archive_read_support_format_zip_seekable(a.get());
  if (CrcCheckedByUs(e)) LeaveTheCrcToUs(a.get());
  return a;
}

struct archive_entry* Extraction::ReadOnlyHeader(const ZipEntry& e, EntryView& view,
                                                 struct archive* a, struct archive_entry* header) {
  if (view.Open(a) != ARCHIVE_OK) {
    Refuse(e, "the decompression engine cannot open it (" + EngineError(a, "unknown") + ")");
    return nullptr;
  }
  const int r = archive_read_next_header2(a, header);
  if (r == ARCHIVE_WARN) {
    cb_.Message(UNZ_MSG_TRACE, &current_, EngineError(a, "warning"));
  } else if (r != ARCHIVE_OK) {
    Refuse(e, "its header cannot be read (" + EngineError(a, "no entry") + ")");
    return nullptr;
  }
  if (archive_entry_filetype(header) != AE_IFREG) {
    Refuse(e, "it is a special file (a pipe, a device or a socket), and those are not created");
    return nullptr;
  }
  return header;
}

Extraction::Written Extraction::WriteFile(const ZipEntry& e, std::unique_ptr<Placement>& place,
                                          struct archive* a, struct archive_entry* ae,
                                          std::string& why, bool& inData) {
  fileio::FileError error;
  OutputFile out(folders_.Within(place->below), error);
  if (!out.IsOpen()) {
    why = "it cannot be written (" + error.Message() + ")";
    return Written::Failed;
  }
  const std::optional<std::string> decoded =
      FastDecode(*source_, place->local.dataStart, e, out, cb_, current_, inData);
  why = decoded
            ? *decoded
            : CopyEntryData(a, e.uncompressedSize, CrcCheckedByUs(e), out, cb_, current_, inData);
  if (!why.empty()) return Written::Failed;
  if (archive_entry_mtime_is_set(ae)) {
    out.SetModificationTime(archive_entry_mtime(ae), archive_entry_mtime_nsec(ae));
  }
  out.GiveAttributes(EntryAttributes(e));
  if (!parks_) {
    return Settle(e, *place, FlushAndName(std::move(out), place->target.file, Replace()), why);
  }
  const bool replacesLast = Replace() && parked_.EndsAt(place->target);
  parked_.Add({job_, &e, current_, std::move(place)}, std::move(out), e.uncompressedSize,
              replacesLast);
  return Written::Parked;
}

Extraction::Written Extraction::Settle(const ZipEntry& e, const Placement& place,
                                       const FileFate& fate, std::string& why) {
  switch (fate.kind) {
    case FileFate::Kind::Named:
      folders_.Changed(place.target.folders);
      return Written::Done;
    case FileFate::Kind::Kept:
      Kept(e, place.target.file);
      return Written::Kept;
    case FileFate::Kind::NotFlushed:
      why = "it cannot be written (" + fate.error.Message() + ")";
      break;
    case FileFate::Kind::NotNamed:
      why = NamingRefusal(fate.error, place.target.file);
      break;
  }
  return Written::Failed;
}

}  // namespace k38::unz
