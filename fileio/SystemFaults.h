#pragma once
// A failing disk for tests, below the file layer. The layer makes each real system call and then
// shows it here, where installed faults may turn its result into an error, as a disk or a file
// system that fails would. So a test reaches every path that handles such a failure without root
// and without a switch that skips the call. Nothing is installed outside tests.

#include <string_view>

#include "File.h"
#include "FileError.h"

namespace k38::fileio {

/// The layer's calls as the faults see them.
enum class SystemCall {
  Create,          ///< a new file was made and opened (TempFile::Create)
  Open,            ///< an existing file was opened (File::OpenForReading)
  Write,           ///< `data` was written (File::WriteAll)
  StartWriteback,  ///< the file's write-out was started (File::StartWriteback)
  WaitWriteback,   ///< the file's write-out was waited for (File::WaitForWriteback)
  FlushData,       ///< the file's data were flushed (File::FlushData)
  Flush,           ///< the file's data and metadata were flushed (File::Flush)
  FlushFolder,     ///< a folder's entries were flushed (Folder::Flush, where it is a call)
  Close,           ///< the file is about to be closed (File::Close)
};

/// One call: what it went through and what that is.
struct SystemCallSeen {
  SystemCall call = SystemCall::Open;
  /// The open file or folder the call went through: each one is an open file description.
  NativeHandle handle = kNoHandle;
  /// What `handle` refers to (its device and inode, or volume and file index).
  FileIdentity file;
  /// Write's bytes.
  std::string_view data;
};

/// Implemented by a test's fake disk.
class SystemFaults {
 public:
  /// What the layer sees of `seen`: `real`, the system's own result, or an error instead. Called
  /// on whichever thread made the call; for Close before the handle is released.
  virtual FileError After(const SystemCallSeen& seen, FileError real) = 0;

 protected:
  ~SystemFaults() = default;
};

/// For tests: installs `faults` for every thread (null: none). Only while nothing uses the layer.
void SetSystemFaultsForTesting(SystemFaults* faults) noexcept;

/// For the platform files, after each real call: the installed faults' answer, or `real` when
/// none are installed.
FileError AfterSystemCall(SystemCall call, NativeHandle handle, FileError real,
                          std::string_view data = {});

/// For AfterSystemCall, in the platform files: what an open handle refers to (zero when the
/// system cannot tell).
FileIdentity IdentityForFaults(NativeHandle handle);

}  // namespace k38::fileio
