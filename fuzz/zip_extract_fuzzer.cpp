// A whole extraction by the unzip library into a scratch folder, on arbitrary archive bytes. It
// must never crash, and nothing may appear anywhere but in the destination (flat: only regular
// files directly in it).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "Extractor.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path root, archive, out;
  Scratch() {
    std::string name = (fs::temp_directory_path() / "k38-zip-fuzz-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    root = name;
    archive = root / "in.zip";
    out = root / "out";
    fs::create_directory(out);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

int32_t Answer(UnzCallbackData* d, void*) {
  if (d->kind == UNZ_CB_PASSWORD) {
    if (d->attempt > 1) return UNZ_REPLY_SKIP;
    d->answer = "secret";
    return UNZ_REPLY_PASSWORD;
  }
  return UNZ_REPLY_CONTINUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  {
    std::ofstream f(scratch.archive, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (const auto& e : fs::directory_iterator(scratch.out)) fs::remove_all(e.path());

  const bool keepFolders = size % 2 == 1;  // both layouts, reproducibly from the input
  const char* patterns[] = {"*.*"};
  UnzExecRecord record{};
  record.size = sizeof record;
  record.version = UNZ_RECORD_VERSION;
  const std::string archive = scratch.archive.string(), out = scratch.out.string();
  record.archivePath = archive.c_str();
  record.destination = out.c_str();
  record.patterns = patterns;
  record.patternCount = 1;
  record.options =
      UNZ_OPT_OVERWRITE | UNZ_OPT_VERBOSE | UNZ_OPT_TRACE | (keepFolders ? UNZ_OPT_DIRNAMES : 0u);
  record.callback = &Answer;
  try {
    k38::unz::RunExtraction(record);
  } catch (const std::bad_alloc&) {
  }

  for (const auto& e : fs::directory_iterator(scratch.root)) {
    if (e.path() != scratch.archive && e.path() != scratch.out) {
      std::fprintf(stderr, "written outside the destination: %s\n", e.path().c_str());
      std::abort();
    }
  }
  for (const auto& e : fs::recursive_directory_iterator(scratch.out)) {
    const auto st = e.symlink_status();
    if (fs::is_symlink(st) || (!keepFolders && !fs::is_regular_file(st))) {
      std::fprintf(stderr, "unexpected %s\n", e.path().c_str());
      std::abort();
    }
  }
  return 0;
}
