// The directory reader on arbitrary bytes: it must never crash, and what it accepts must be
// consistent (every local header it finds lies, with its data, before the directory).

#include <cstdint>
#include <cstdlib>

#include "EntryView.h"
#include "ZipDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  k38::MemoryByteSource src({data, size});
  k38::ZipReadResult r = k38::ReadZipDirectory(src);
  if (!r.ok) {
    if (r.error.empty() || !r.directory.entries.empty()) std::abort();
    return 0;
  }
  const k38::ZipDirectory& d = r.directory;
  if (d.FileCount() > d.entries.size() || d.directoryStart + d.directorySize > size ||
      d.endRecordEnd > size) {
    std::abort();
  }
  for (const k38::ZipEntry& e : d.entries) {
    k38::LocalHeaderResult l = k38::LocateLocalHeader(src, d, e);
    if (l.ok &&
        (l.dataStart < l.headerStart || l.dataStart + e.compressedSize > d.directoryStart)) {
      std::abort();
    }
    // The single-entry directory the library hands its engine is built from every entry.
    (void)k38::unz::SingleEntryDirectory(e, l.ok ? l.dataStart - l.headerStart : 0);
    if (l.ok) (void)k38::unz::LocalHeaderForEngine(src, l);
  }
  return 0;
}
