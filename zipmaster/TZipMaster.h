#pragma once
// The archive component: lists a ZIP archive with our own directory reader, loads the unzip
// library "UNZDLL.DLL" at run time and has it unpack the archive.
//
// Properties are getter/setter pairs named after the property: `ZipFileName()` reads it,
// `SetZipFileName(v)` sets it. List and set properties hand out the object itself, so the caller
// edits it in place: `FSpecArgs().push_back("*.*")`, `ExtrOptions().Include(ExtrOverWrite)`.
//
// The component reaches the desktop only through ZipHost: its own message boxes, the password
// box, the busy cursor and letting pending window input through. With `Unattended` on it shows
// no box and asks for no password; its messages are then only kept (Messages()).

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "UnzLibrary.h"
#include "ZipDirectory.h"
#include "ZipHost.h"

namespace k38 {

enum TZipExtrOption { ExtrOverWrite, ExtrDirNames };

/// A set of TZipExtrOption.
class TZipExtrOptions {
 public:
  TZipExtrOptions() = default;
  TZipExtrOptions(std::initializer_list<TZipExtrOption> options);
  bool Contains(TZipExtrOption option) const { return (bits_ & Bit(option)) != 0; }
  TZipExtrOptions& Include(TZipExtrOption option);
  TZipExtrOptions& Exclude(TZipExtrOption option);
  bool Empty() const { return bits_ == 0; }

 private:
  static unsigned Bit(TZipExtrOption option) { return 1u << static_cast<unsigned>(option); }
  unsigned bits_ = 0;
};

enum class TZipMessageLevel { Trace, Info, Warning, Error };

/// A message of the last extraction: the library's (kept, never shown) or the component's own.
struct TZipMessage {
  TZipMessageLevel level;
  std::string entry;  ///< the entry concerned, or empty
  std::string text;
};

class TZipMaster {
 public:
  /// The library's file name, in the data folder and on the library path alike.
  static constexpr const char* UnzDllName = "UNZDLL.DLL";
  /// The oldest library version that is handed a destination folder.
  static constexpr int MinUnzDllVersion = 152;

  explicit TZipMaster(ZipHost& host);
  TZipMaster(const TZipMaster&) = delete;
  TZipMaster& operator=(const TZipMaster&) = delete;

  /// "1.60 N".
  static std::string Version() { return "1.60 N"; }

  /// The archive. Setting it reads the end record and central directory at once (busy cursor on
  /// meanwhile). A missing file gives an empty list and no message. A failed reading shows the
  /// failure and forgets the name (then `ZipFileName()` is empty). The two irregularities of
  /// the format (directory not where the end record says, stray bytes after the end record) are
  /// shown as warnings and the reading goes on.
  const std::string& ZipFileName() const { return zipFileName_; }
  void SetZipFileName(const std::string& path);

  /// Where the library is looked for first; kept without a trailing separator.
  const std::string& DLLDirectory() const { return dllDirectory_; }
  void SetDLLDirectory(const std::string& directory);

  /// Patterns of the entries to unpack ('*', '?', case-insensitive; "*.*" matches every name).
  /// Empty: every entry.
  std::vector<std::string>& FSpecArgs() { return fSpecArgs_; }
  const std::vector<std::string>& FSpecArgs() const { return fSpecArgs_; }

  /// The destination folder. It must exist when Extract() runs, or nothing is unpacked.
  const std::string& ExtrBaseDir() const { return extrBaseDir_; }
  void SetExtrBaseDir(const std::string& directory) { extrBaseDir_ = directory; }

  TZipExtrOptions& ExtrOptions() { return extrOptions_; }
  const TZipExtrOptions& ExtrOptions() const { return extrOptions_; }

  /// Keep an information message for every file unpacked.
  bool Verbose() const { return verbose_; }
  void SetVerbose(bool on) { verbose_ = on; }
  /// Keep the decompression engine's own detail too.
  bool Trace() const { return trace_; }
  void SetTrace(bool on) { trace_ = on; }
  /// Show no box and ask for no password.
  bool Unattended() const { return unattended_; }
  void SetUnattended(bool on) { unattended_ = on; }

  /// The entries listed: one per stored file; folder entries are left out.
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::vector<ZipEntry>& ZipContents() const { return entries_; }

  /// Loads the unzip library now, unless it is loaded: from DLLDirectory when the file is there,
  /// else by its plain name through the system's library search. A failure, and each missing
  /// entry point, is shown. The library stays loaded (missing entry points and all) until
  /// Unload_Unz_Dll() or the end of the component. True when it is loaded.
  bool Load_Unz_Dll();
  void Unload_Unz_Dll() { library_.Close(); }
  bool UnzDllLoaded() const { return library_.IsOpen(); }
  /// The loaded library's version, or 0 (not loaded, or no "GetUnzDllVersion").
  int UnzVers() const;

  /// Unpacks every entry that matches FSpecArgs into ExtrBaseDir. Returns SuccessCnt().
  /// Nothing is unpacked when the archive is missing, the library cannot be loaded or lacks
  /// an entry point, it is older than 1.52, the destination is not an existing folder, or the
  /// sizes of the entries to unpack add up to more than its free space; each of these is shown.
  /// The library's own messages are kept, not shown; after the run the component shows once
  /// how many encrypted entries were left out after a Cancel on their first password box (which
  /// skips every later one without asking), the first other entry that failed, with the number
  /// of the rest, and how many entries a later entry of the same name replaced, with the first.
  /// An exception thrown by the host during the run stops it and is passed on once the library
  /// has returned.
  int Extract();

  /// Files the last extraction left in ExtrBaseDir: the entries unpacked, less those a later
  /// entry of the same name replaced; 0 until one reports otherwise.
  int SuccessCnt() const { return successCnt_; }
  /// Every message of the last extraction, in order.
  const std::vector<TZipMessage>& Messages() const { return messages_; }
  /// Whether the last extraction had errors: a file not unpacked, or no run at all.
  bool HadErrors() const;
  /// The texts of those errors, in order.
  std::vector<std::string> ErrorTexts() const;

 private:
  class Run;
  friend class Run;

  /// Whether a text the component shows is also kept in Messages() as an error of the run.
  enum class Keep { No, AsError };
  void Report(const std::string& text, Keep keep);
  bool LoadOnce();
  bool FitsDestination();
  int ExtractWithLibrary();

  ZipHost& host_;
  std::string zipFileName_;
  std::string dllDirectory_;
  std::vector<std::string> fSpecArgs_;
  std::string extrBaseDir_;
  TZipExtrOptions extrOptions_;
  bool verbose_ = false;
  bool trace_ = false;
  bool unattended_ = false;
  std::vector<ZipEntry> entries_;
  UnzLibrary library_;
  int successCnt_ = 0;
  std::vector<TZipMessage> messages_;
};

}  // namespace k38
