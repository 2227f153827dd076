#include "Extractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "Callbacks.h"
#include "EntryView.h"
#include "OutputFile.h"
#include "PatternMatch.h"
#include "TargetName.h"
#include "ZipDirectory.h"

namespace k38::unz {
namespace {

constexpr std::size_t kProgressStep = 64 * 1024;
constexpr std::size_t kReadBlock = 128 * 1024;
constexpr int kPasswordTries = 3;
// A data descriptor (with signature and ZIP64 sizes) takes at most this much after the data.
constexpr std::uint64_t kDescriptorRoom = 24;

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

struct ArchiveFree {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;

/// A stored name as it can be shown: control characters (a NUL, say) written as \xNN.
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

/// The state of one entry's password requests, handed to the engine's passphrase callback.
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

class Extraction {
 public:
  Extraction(const UnzExecRecord& record, Callbacks& cb) : record_(record), cb_(cb) {
    for (uint32_t i = 0; i < record.patternCount; ++i) {
      if (record.patterns[i] != nullptr) patterns_.emplace_back(record.patterns[i]);
    }
  }

  int32_t Run() {
    int error = 0;
    source_ = FileByteSource::Open(record_.archivePath, error);
    ZipReadResult read;
    if (source_) read = ReadZipDirectory(*source_);
    if (!source_ || !read.ok) {
      cb_.Message(UNZ_MSG_ERROR, nullptr,
                  "Unable to read the Zip file " + Quoted(record_.archivePath) + ": " +
                      (source_ ? read.error : std::strerror(error)) + ".");
      return UNZ_ERR_ARCHIVE;
    }
    directory_ = std::move(read.directory);
    destination_ = UniqueFd(::open(record_.destination, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (destination_.get() < 0) {
      cb_.Message(UNZ_MSG_ERROR, nullptr,
                  "The destination folder " + Quoted(record_.destination) +
                      " cannot be opened: " + std::strerror(errno) + ".");
      return UNZ_ERR_DESTINATION;
    }
    const long nameMax = ::fpathconf(destination_.get(), _PC_NAME_MAX);
    nameMax_ = nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255;
    buffer_.resize(kReadBlock);

    std::vector<const ZipEntry*> selected;
    for (const ZipEntry& e : directory_.entries) {
      if (e.kind == ZipEntryKind::Folder) {
        if (KeepFolders()) MakeFolderEntry(e);
      } else if (MatchesAnyPattern(e.name, patterns_)) {
        selected.push_back(&e);
        cb_.runTotal += e.uncompressedSize;
      }
    }
    int32_t unpacked = 0;
    for (const ZipEntry* e : selected) {
      current_ = Printable(e->name);
      cb_.Progress(&current_, 0, e->uncompressedSize);
      if (cb_.Aborted()) break;
      if (Unpack(*e)) ++unpacked;
      if (cb_.Aborted()) break;
    }
    cb_.Progress(nullptr, 0, 0);
    return unpacked;
  }

 private:
  bool KeepFolders() const { return (record_.options & UNZ_OPT_DIRNAMES) != 0; }
  bool Replace() const { return (record_.options & UNZ_OPT_OVERWRITE) != 0; }

  void Refuse(const ZipEntry& e, const std::string& why) {
    cb_.Message(UNZ_MSG_ERROR, &current_, Quoted(e.name) + " was not unpacked: " + why + ".");
  }

  /// The folder chain below the destination, created as needed. Never follows a link: a link
  /// (or a file) in the way is an error, not a way out.
  UniqueFd OpenFolders(const std::vector<std::string>& folders, int& error) {
    UniqueFd current(::dup(destination_.get()));
    for (const std::string& f : folders) {
      const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
      int fd = ::openat(current.get(), f.c_str(), flags);
      if (fd < 0 && errno == ENOENT) {
        if (::mkdirat(current.get(), f.c_str(), 0777) != 0 && errno != EEXIST) {
          error = errno;
          return UniqueFd();
        }
        fd = ::openat(current.get(), f.c_str(), flags);
      }
      if (fd < 0) {
        error = errno;
        return UniqueFd();
      }
      current = UniqueFd(fd);
    }
    return current;
  }

  void MakeFolderEntry(const ZipEntry& e) {
    current_ = Printable(e.name);
    TargetName t = MakeTargetName(e.name + "/x", true);
    int error = 0;
    if (t.ok && OpenFolders(t.folders, error).get() < 0) {
      Refuse(e, std::string("its folder cannot be created (") + std::strerror(error) + ")");
    }
  }

  bool Unpack(const ZipEntry& e) {
    if (e.kind == ZipEntryKind::Link) {
      Refuse(e, "it is a link, and links are not created");
      return false;
    }
    TargetName target = MakeTargetName(e.name, KeepFolders());
    if (!target.ok) {
      Refuse(e, target.refusal);
      return false;
    }
    if (target.file.size() > nameMax_) {
      Refuse(e, "its name is too long for the file system");
      return false;
    }
    if (e.StrongEncryption()) {
      Refuse(e, "it uses an encryption method that is not supported");
      return false;
    }
    LocalHeaderResult local = LocateLocalHeader(*source_, directory_, e);
    if (!local.ok) {
      Refuse(e, local.error);
      return false;
    }
    int error = 0;
    UniqueFd folder = OpenFolders(target.folders, error);
    if (folder.get() < 0) {
      Refuse(e, std::string("its folder cannot be opened (") + std::strerror(error) + ")");
      return false;
    }
    struct stat st {};
    if (!Replace() && ::fstatat(folder.get(), target.file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      Kept(e, target.file);
      return false;
    }

    const std::uint64_t regionEnd =
        std::min(directory_.directoryStart, local.dataStart + e.compressedSize + kDescriptorRoom);
    const std::uint64_t length = regionEnd - local.headerStart;
    EntryView view(*source_, local.headerStart, length, SingleEntryDirectory(e, length), buffer_);
    ArchivePtr a(archive_read_new());
    if (!a) throw std::bad_alloc();
    archive_read_support_format_zip_seekable(a.get());
    for (const std::string& p : passwords_) archive_read_add_passphrase(a.get(), p.c_str());
    PasswordState password;
    password.callbacks = &cb_;
    password.entry = &current_;
    archive_read_set_passphrase_callback(a.get(), &password, &PasswordState::Ask);
    if (view.Open(a.get()) != ARCHIVE_OK) {
      Refuse(e, "the decompression engine cannot open it (" + EngineError(a.get(), "unknown") + ")");
      return false;
    }
    struct archive_entry* ae = nullptr;
    const int r = archive_read_next_header(a.get(), &ae);
    if (r == ARCHIVE_WARN) {
      cb_.Message(UNZ_MSG_TRACE, &current_, EngineError(a.get(), "warning"));
    } else if (r != ARCHIVE_OK) {
      Refuse(e, "its header cannot be read (" + EngineError(a.get(), "no entry") + ")");
      return false;
    }
    if (archive_entry_filetype(ae) != AE_IFREG) {
      Refuse(e, "it is not a regular file");
      return false;
    }

    OutputFile out(folder.get(), error);
    if (!out.IsOpen()) {
      Refuse(e, std::string("it cannot be written (") + std::strerror(error) + ")");
      return false;
    }
    std::string failure = Copy(a.get(), e, out, password);
    if (!failure.empty()) {
      Refuse(e, failure);
      return false;
    }
    if (archive_entry_mtime_is_set(ae)) {
      out.SetModificationTime(archive_entry_mtime(ae), archive_entry_mtime_nsec(ae));
    }
    switch (out.CommitAs(target.file, Replace(), error)) {
      case OutputFile::Commit::Done:
        break;
      case OutputFile::Commit::Kept:
        Kept(e, target.file);
        return false;
      case OutputFile::Commit::Failed:
        Refuse(e, std::string("it cannot be written as ") + Quoted(target.file) + " (" +
                      std::strerror(error) + ")");
        return false;
    }
    if (!password.given.empty() &&
        std::find(passwords_.begin(), passwords_.end(), password.given) == passwords_.end()) {
      passwords_.push_back(password.given);  // later entries try it before asking
    }
    cb_.Message(UNZ_MSG_INFO, &current_, "Unpacked " + Quoted(e.name) + ".");
    return true;
  }

  void Kept(const ZipEntry& e, const std::string& file) {
    cb_.Message(UNZ_MSG_WARNING, &current_,
                Quoted(e.name) + " was not unpacked: " + Quoted(file) +
                    " exists already and is kept.");
  }

  /// Decompresses into `out`; an empty result means complete and verified.
  std::string Copy(struct archive* a, const ZipEntry& e, OutputFile& out,
                   const PasswordState& password) {
    std::uint64_t written = 0;
    for (;;) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      const int r = archive_read_data_block(a, &block, &size, &offset);
      if (r == ARCHIVE_EOF) break;
      // A warning comes with the last block when the CRC or authentication code is wrong.
      if (r != ARCHIVE_OK) {
        if (e.Encrypted() && password.declined) return "it is encrypted and no password was given";
        if (e.Encrypted() && password.asked >= kPasswordTries && r == ARCHIVE_FAILED) {
          return "the password is wrong";
        }
        return "unpacking failed (" + EngineError(a, "unknown error") + ")";
      }
      if (offset < 0 || static_cast<std::uint64_t>(offset) != written) {
        return "the decompression engine delivered its data out of order";
      }
      if (size > e.uncompressedSize - written) {
        return "it holds more data than the archive says";
      }
      const auto* p = static_cast<const std::uint8_t*>(block);
      while (size > 0) {
        const std::size_t n = std::min(size, kProgressStep);
        int error = 0;
        if (!out.Write(p, n, error)) {
          return std::string("it cannot be written (") + std::strerror(error) + ")";
        }
        p += n;
        size -= n;
        written += n;
        cb_.runDone += n;
        cb_.Progress(&current_, written, e.uncompressedSize);
        if (cb_.Aborted()) return "the run was stopped";
      }
    }
    if (written != e.uncompressedSize) return "it holds less data than the archive says";
    return {};
  }

  const UnzExecRecord& record_;
  Callbacks& cb_;
  std::vector<std::string> patterns_;
  std::unique_ptr<FileByteSource> source_;
  ZipDirectory directory_;
  UniqueFd destination_;
  std::size_t nameMax_ = 255;
  std::vector<std::uint8_t> buffer_;
  std::vector<std::string> passwords_;
  std::string current_;  ///< the entry being worked on, as it is shown
};

}  // namespace

int32_t RunExtraction(const UnzExecRecord& record) {
  Callbacks cb(record);
  return Extraction(record, cb).Run();
}

}  // namespace k38::unz
