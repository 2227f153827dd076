#include "Extractor.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "Callbacks.h"
#include "EntryView.h"
#include "FileError.h"
#include "Folder.h"
#include "OutputFile.h"
#include "PatternMatch.h"
#include "TargetName.h"
#include "ZipDirectory.h"

namespace k38::unz {
namespace {

constexpr std::size_t kProgressStep = std::size_t{64} * 1024;
constexpr std::size_t kReadBlock = std::size_t{128} * 1024;
constexpr int kPasswordTries = 3;
// A data descriptor (with signature and ZIP64 sizes) takes at most this much after the data.
constexpr std::uint64_t kDescriptorRoom = 24;

struct ArchiveFree {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;

// A stored name as it can be shown: control characters (a NUL, say) written as \xNN.
std::string Printable(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Quoted(const std::string& s) {
  std::string q(1, '"');
  q += Printable(s);
  q += '"';
  return q;
}

// The engine ends some of its texts in a line break; a message is one line.
std::string EngineError(struct archive* a, const char* fallback) {
  const char* s = archive_error_string(a);
  std::string text = s != nullptr && *s != '\0' ? s : fallback;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// The state of one entry's password requests, handed to the engine's passphrase callback.
struct PasswordState {
  Callbacks* callbacks = nullptr;
  const std::string* entry = nullptr;
  int asked = 0;
  bool declined = false;
  std::string given;

  static const char* Ask(struct archive*, void* self) {
    auto* s = static_cast<PasswordState*>(self);
    if (s->declined || s->asked >= kPasswordTries) return nullptr;
    ++s->asked;
    if (s->callbacks->Password(*s->entry, s->asked, s->given) != UNZ_REPLY_PASSWORD) {
      s->declined = true;
      return nullptr;
    }
    return s->given.c_str();
  }
};

// Where an entry's file goes, once every check that needs no decompression has passed.
struct Placement {
  TargetName target;
  fileio::Folder below;  // open when the file goes into a folder below the destination
  LocalHeaderResult local;
};

class Extraction {
 public:
  Extraction(const UnzExecRecord& record, Callbacks& cb) : record_(record), cb_(cb) {
    for (uint32_t i = 0; i < record.patternCount; ++i) {
      if (record.patterns[i] != nullptr) patterns_.emplace_back(record.patterns[i]);
    }
  }

  int32_t Run() {
    if (!OpenArchive()) return UNZ_ERR_ARCHIVE;
    if (!OpenDestination()) return UNZ_ERR_DESTINATION;
    const std::vector<const ZipEntry*> selected = SelectEntries();
    int32_t unpacked = 0;
    for (const ZipEntry* e : selected) {
      current_ = Printable(e->name);
      cb_.Progress(&current_, 0, e->uncompressedSize);
      if (cb_.Aborted()) break;
      if (Unpack(*e)) ++unpacked;
      if (cb_.Aborted()) break;
    }
    FlushFolders();
    cb_.Progress(nullptr, 0, 0);
    return unpacked;
  }

 private:
  bool KeepFolders() const { return (record_.options & UNZ_OPT_DIRNAMES) != 0; }
  bool Replace() const { return (record_.options & UNZ_OPT_OVERWRITE) != 0; }

  bool OpenArchive() {
    fileio::FileError error;
    source_ = FileByteSource::Open(record_.archivePath, error);
    ZipReadResult read;
    if (source_) read = ReadZipDirectory(*source_);
    if (!source_ || !read.ok) {
      cb_.Message(UNZ_MSG_ERROR, nullptr,
                  "Unable to read the Zip file " + Quoted(record_.archivePath) + ": " +
                      (source_ ? read.error : error.Message()) + ".");
      return false;
    }
    directory_ = std::move(read.directory);
    return true;
  }

  bool OpenDestination() {
    fileio::FileError error;
    destination_ = fileio::Folder::Open(record_.destination, error);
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

  // The file entries to unpack; folder entries are made on the way when names are kept.
  std::vector<const ZipEntry*> SelectEntries() {
    std::vector<const ZipEntry*> selected;
    for (const ZipEntry& e : directory_.entries) {
      if (e.kind == ZipEntryKind::Folder) {
        if (KeepFolders()) MakeFolderEntry(e);
      } else if (MatchesAnyPattern(e.name, patterns_)) {
        selected.push_back(&e);
        cb_.runTotal += e.uncompressedSize;
      }
    }
    return selected;
  }

  void Refuse(const ZipEntry& e, const std::string& why) {
    cb_.Message(UNZ_MSG_ERROR, &current_, Quoted(e.name) + " was not unpacked: " + why + ".");
  }

  void Kept(const ZipEntry& e, const std::string& file) {
    cb_.Message(
        UNZ_MSG_WARNING, &current_,
        Quoted(e.name) + " was not unpacked: " + Quoted(file) + " exists already and is kept.");
  }

  // The folder chain below the destination, created as needed; an empty chain opens nothing (the
  // destination itself). Never follows a link: a link (or a file) in the way is an error, not a
  // way out.
  fileio::Folder OpenFolders(const std::vector<std::string>& folders, fileio::FileError& error) {
    error = {};
    fileio::Folder current;
    std::vector<std::string> chain;
    for (const std::string& name : folders) {
      bool created = false;
      fileio::Folder next = Within(current).OpenChild(name, created, error);
      if (error) return {};
      if (created) changedFolders_.insert(chain);
      chain.push_back(name);
      current = std::move(next);
    }
    return current;
  }

  const fileio::Folder& Within(const fileio::Folder& below) const {
    return below.IsOpen() ? below : destination_;
  }

  void MakeFolderEntry(const ZipEntry& e) {
    current_ = Printable(e.name);
    const TargetName t = MakeFolderTargetName(e.name);
    if (!t.ok) return;
    fileio::FileError error;
    OpenFolders(t.folders, error);
    if (error) Refuse(e, "its folder cannot be created (" + error.Message() + ")");
  }

  // Names given during the run reach the disk with one flush per folder, not one per file.
  void FlushFolders() {
    for (const std::vector<std::string>& chain : changedFolders_) {
      fileio::FileError error;
      const fileio::Folder below = OpenFolders(chain, error);
      if (!error) {
        [[maybe_unused]] const fileio::FileError ignored = Within(below).Flush();
      }
    }
  }

  bool Unpack(const ZipEntry& e) {
    std::optional<Placement> place = Place(e);
    if (!place) return false;
    // The engine sees the entry's local header and data, and at most a data descriptor after it.
    const std::uint64_t regionEnd = std::min(
        directory_.directoryStart, place->local.dataStart + e.compressedSize + kDescriptorRoom);
    const std::uint64_t length = regionEnd - place->local.headerStart;
    EntryView view(*source_, place->local.headerStart, length, SingleEntryDirectory(e, length),
                   buffer_);
    PasswordState password;
    password.callbacks = &cb_;
    password.entry = &current_;
    ArchivePtr a = NewReader(password);
    struct archive_entry* ae = ReadOnlyHeader(e, view, a.get());
    if (ae == nullptr || !WriteFile(e, *place, a.get(), ae, password)) return false;
    if (!password.given.empty() &&
        std::find(passwords_.begin(), passwords_.end(), password.given) == passwords_.end()) {
      passwords_.push_back(password.given);  // later entries try it before asking
    }
    cb_.Message(UNZ_MSG_INFO, &current_, "Unpacked " + Quoted(e.name) + ".");
    return true;
  }

  // Every refusal that needs no decompression: the name, the method, the local header, the
  // folder, an existing file that is kept.
  std::optional<Placement> Place(const ZipEntry& e) {
    if (e.kind == ZipEntryKind::Link) {
      Refuse(e, "it is a link, and links are not created");
      return std::nullopt;
    }
    Placement place{MakeTargetName(e.name, KeepFolders()), {}, {}};
    if (!place.target.ok) {
      Refuse(e, place.target.refusal);
      return std::nullopt;
    }
    if (place.target.file.size() > nameMax_) {
      Refuse(e, "its name is too long for the file system");
      return std::nullopt;
    }
    if (e.StrongEncryption()) {
      Refuse(e, "it uses an encryption method that is not supported");
      return std::nullopt;
    }
    place.local = LocateLocalHeader(*source_, directory_, e);
    if (!place.local.ok) {
      Refuse(e, place.local.error);
      return std::nullopt;
    }
    fileio::FileError error;
    place.below = OpenFolders(place.target.folders, error);
    if (error) {
      Refuse(e, "its folder cannot be opened (" + error.Message() + ")");
      return std::nullopt;
    }
    if (!Replace() && Within(place.below).Has(place.target.file)) {
      Kept(e, place.target.file);
      return std::nullopt;
    }
    return place;
  }

  ArchivePtr NewReader(PasswordState& password) const {
    ArchivePtr a(archive_read_new());
    if (!a) throw std::bad_alloc();
    archive_read_support_format_zip_seekable(a.get());
    for (const std::string& p : passwords_) archive_read_add_passphrase(a.get(), p.c_str());
    archive_read_set_passphrase_callback(a.get(), &password, &PasswordState::Ask);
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
      Refuse(e, "it is not a regular file");
      return nullptr;
    }
    return ae;
  }

  // Unpacks into a new file and names it; true when the entry's file is in place.
  bool WriteFile(const ZipEntry& e, const Placement& place, struct archive* a,
                 struct archive_entry* ae, const PasswordState& password) {
    fileio::FileError error;
    OutputFile out(Within(place.below), error);
    if (!out.IsOpen()) {
      Refuse(e, "it cannot be written (" + error.Message() + ")");
      return false;
    }
    const std::string failure = Copy(a, e, out, password);
    if (!failure.empty()) {
      Refuse(e, failure);
      return false;
    }
    if (archive_entry_mtime_is_set(ae)) {
      out.SetModificationTime(archive_entry_mtime(ae), archive_entry_mtime_nsec(ae));
    }
    switch (out.CommitAs(place.target.file, Replace(), error)) {
      case OutputFile::Commit::Done:
        changedFolders_.insert(place.target.folders);
        return true;
      case OutputFile::Commit::Kept:
        Kept(e, place.target.file);
        return false;
      case OutputFile::Commit::Failed:
        Refuse(e, "it cannot be written as " + Quoted(place.target.file) + " (" + error.Message() +
                      ")");
        return false;
    }
    return false;
  }

  // Decompresses into `out`; an empty result means complete and verified.
  std::string Copy(struct archive* a, const ZipEntry& e, OutputFile& out,
                   const PasswordState& password) {
    std::uint64_t written = 0;
    for (;;) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      const int r = archive_read_data_block(a, &block, &size, &offset);
      if (r == ARCHIVE_EOF) break;
      if (r != ARCHIVE_OK) return ReadFailure(a, r, e, password);
      if (offset < 0 || static_cast<std::uint64_t>(offset) != written) {
        return "the decompression engine delivered its data out of order";
      }
      if (size > e.uncompressedSize - written) {
        return "it holds more data than the archive says";
      }
      std::string failure =
          WriteBlock(static_cast<const std::uint8_t*>(block), size, e, out, written);
      if (!failure.empty()) return failure;
    }
    if (written != e.uncompressedSize) return "it holds less data than the archive says";
    return {};
  }

  // A warning comes with the last block when the CRC or authentication code is wrong.
  static std::string ReadFailure(struct archive* a, int result, const ZipEntry& e,
                                 const PasswordState& password) {
    if (e.Encrypted() && password.declined) return "it is encrypted and no password was given";
    if (e.Encrypted() && password.asked >= kPasswordTries && result == ARCHIVE_FAILED) {
      return "the password is wrong";
    }
    return "unpacking failed (" + EngineError(a, "unknown error") + ")";
  }

  // Writes one block in steps, each reported, so the gauge moves and a stop is seen within one.
  std::string WriteBlock(const std::uint8_t* p, std::size_t size, const ZipEntry& e,
                         OutputFile& out, std::uint64_t& written) {
    while (size > 0) {
      const std::size_t n = std::min(size, kProgressStep);
      if (const fileio::FileError error = out.Write(p, n)) {
        return "it cannot be written (" + error.Message() + ")";
      }
      p += n;
      size -= n;
      written += n;
      cb_.runDone += n;
      cb_.Progress(&current_, written, e.uncompressedSize);
      if (cb_.Aborted()) return "the run was stopped";
    }
    return {};
  }

  const UnzExecRecord& record_;
  Callbacks& cb_;
  std::vector<std::string> patterns_;
  std::unique_ptr<FileByteSource> source_;
  ZipDirectory directory_;
  fileio::Folder destination_;
  std::size_t nameMax_ = 255;
  std::vector<std::uint8_t> buffer_;
  std::vector<std::string> passwords_;
  std::string current_;  // the entry being worked on, as it is shown
  // Folders (as chains below the destination) that got new names during the run.
  std::set<std::vector<std::string>> changedFolders_;
};

}  // namespace

int32_t RunExtraction(const UnzExecRecord& record) {
  Callbacks cb(record);
  return Extraction(record, cb).Run();
}

}  // namespace k38::unz
