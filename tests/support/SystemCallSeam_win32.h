#pragma once
// Below the file layer on Windows, where wine forgives what Windows refuses: the import tables of
// this program, and of every DLL it loads while the seam is in place, are pointed at stand-ins
// for the system's calls that take a path or a name (kernel32's, ntdll's and the C runtime's).
// Each stand-in records what it is handed and passes the call on, unless the seam was told to
// refuse it as Windows would. A call the code makes through GetProcAddress is not seen.
//
// One seam at a time; it restores the tables when it goes.

#include <windows.h>

#include <string>
#include <vector>

namespace k38::test {

struct SystemCall {
  std::string function;   ///< "CreateFileW", "NtCreateFile", "_wstat64", ...
  std::wstring path;      ///< as handed to the system (a rename's or a link's new name too)
  bool inFolder = false;  ///< a name relative to an open folder's handle, not a path
};

class SystemCallSeam {
 public:
  SystemCallSeam();
  ~SystemCallSeam();
  SystemCallSeam(const SystemCallSeam&) = delete;
  SystemCallSeam& operator=(const SystemCallSeam&) = delete;

  /// Every call recorded so far, in order.
  std::vector<SystemCall> Calls() const;
  /// A rename or move that would replace a read-only file fails with "access denied", as NTFS
  /// refuses it (wine, run as root, replaces the file).
  void RefuseReplacingReadOnlyFiles(bool refuse);
};

/// Whether Win32 would refuse `call` for its length: a path whose full form (against the working
/// folder) reaches 248 characters, handed over as it is rather than in the "\\?\" form.
bool TooLongForWin32(const SystemCall& call);

}  // namespace k38::test
