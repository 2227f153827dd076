// Where the time of one large deflated entry goes, piece by piece: the decoding alone (ISA-L as
// the library calls it, and zlib, the engine's), the CRC-32 of each, the writes into the page
// cache and the flush to the disk. The compressed bytes are read into memory first, so no step
// waits for the archive.
//
//   inflate_floor_bench ARCHIVE FOLDER [REPEATS]
//
// Takes the archive's largest deflated entry; writes one scratch file into FOLDER (removed at the
// end). Prints each step's best time of REPEATS (default 3) and its output rate.

#include <fcntl.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "ZipDirectory.h"

namespace {

using Clock = std::chrono::steady_clock;
// The library's blocks: 256 KiB out of the decoder, 128 KiB into it.
constexpr std::size_t kOut = std::size_t{256} * 1024;
constexpr std::size_t kIn = std::size_t{128} * 1024;

using Sink = std::function<void(const std::uint8_t*, std::size_t)>;

// ISA-L's raw inflate over `in`, in the library's blocks; each output block goes to `sink`.
std::uint64_t IsalInflate(const std::vector<std::uint8_t>& in, std::size_t outBlock,
                          const Sink& sink) {
  const auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_DEFLATE;
  std::vector<std::uint8_t> out(outBlock);
  std::size_t at = 0;
  std::uint64_t total = 0;
  while (state->block_state != ISAL_BLOCK_FINISH) {
    if (state->avail_in == 0 && at < in.size()) {
      const std::size_t n = std::min(kIn, in.size() - at);
      state->next_in = const_cast<std::uint8_t*>(in.data() + at);
      state->avail_in = static_cast<std::uint32_t>(n);
      at += n;
    }
    state->next_out = out.data();
    state->avail_out = static_cast<std::uint32_t>(out.size());
    if (isal_inflate(state.get()) < 0) return 0;
    const std::size_t produced = out.size() - state->avail_out;
    if (produced == 0 && state->avail_in == 0 && at == in.size()) break;
    sink(out.data(), produced);
    total += produced;
  }
  return total;
}

// zlib's raw inflate, the engine's decoder, in the same blocks.
std::uint64_t ZlibInflate(const std::vector<std::uint8_t>& in, const Sink& sink) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return 0;
  std::vector<std::uint8_t> out(kOut);
  std::size_t at = 0;
  std::uint64_t total = 0;
  int r = Z_OK;
  while (r != Z_STREAM_END) {
    if (z.avail_in == 0 && at < in.size()) {
      const std::size_t n = std::min(kIn, in.size() - at);
      z.next_in = const_cast<Bytef*>(in.data() + at);
      z.avail_in = static_cast<uInt>(n);
      at += n;
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    r = inflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END) break;
    const std::size_t produced = out.size() - z.avail_out;
    sink(out.data(), produced);
    total += produced;
  }
  inflateEnd(&z);
  return total;
}

double Seconds(const std::function<void()>& step) {
  const auto start = Clock::now();
  step();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The compressed bytes of the archive's largest deflated entry (empty when there is none), with
// its unpacked size and name.
std::vector<std::uint8_t> LargestDeflated(const char* archive, std::uint64_t& size,
                                          std::string& name) {
  int error = 0;
  auto source = k38::FileByteSource::Open(archive, error);
  if (!source) return {};
  const k38::ZipReadResult read = k38::ReadZipDirectory(*source);
  const k38::ZipEntry* entry = nullptr;
  for (const k38::ZipEntry& e : read.directory.entries) {
    if (e.method == 8 && (entry == nullptr || e.uncompressedSize > entry->uncompressedSize)) {
      entry = &e;
    }
  }
  if (!read.ok || entry == nullptr) return {};
  const k38::LocalHeaderResult local = k38::LocateLocalHeader(*source, read.directory, *entry);
  std::vector<std::uint8_t> in(static_cast<std::size_t>(entry->compressedSize));
  if (!local.ok || !source->ReadAt(local.dataStart, in.data(), in.size())) return {};
  size = entry->uncompressedSize;
  name = entry->name;
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s ARCHIVE FOLDER [REPEATS]\n", argv[0]);
    return 2;
  }
  const int repeats = argc == 4 ? std::max(1, std::atoi(argv[3])) : 3;
  std::uint64_t size = 0;
  std::string name;
  const std::vector<std::uint8_t> in = LargestDeflated(argv[1], size, name);
  if (in.empty()) return 1;
  const double mib = static_cast<double>(size) / (1024.0 * 1024.0);
  std::printf("%s: %.0f MiB, packed to %.2f\n", name.c_str(), mib,
              static_cast<double>(in.size()) / static_cast<double>(size));

  const std::string scratch = std::string(argv[2]) + "/inflate-floor.tmp";
  int fd = -1;
  std::uint32_t crc = 0;
  const Sink none = [](const std::uint8_t*, std::size_t) {};
  const Sink isalCrc = [&](const std::uint8_t* p, std::size_t n) {
    crc = crc32_gzip_refl(crc, p, n);
  };
  const Sink zlibCrc = [&](const std::uint8_t* p, std::size_t n) {
    crc = static_cast<std::uint32_t>(crc32_z(crc, p, n));
  };
  const Sink write = [&](const std::uint8_t* p, std::size_t n) {
    crc = crc32_gzip_refl(crc, p, n);
    while (n > 0) {
      const ssize_t w = ::write(fd, p, n);
      if (w <= 0) std::exit(1);
      p += w;
      n -= static_cast<std::size_t>(w);
    }
  };
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  double flush = 1e9;
  const std::vector<Step> steps{
      {"isal inflate", [&] { IsalInflate(in, kOut, none); }},
      {"isal inflate, 4 MiB blocks", [&] { IsalInflate(in, std::size_t{4} << 20, none); }},
      {"isal inflate + isal crc", [&] { IsalInflate(in, kOut, isalCrc); }},
      {"zlib inflate", [&] { ZlibInflate(in, none); }},
      {"zlib inflate + zlib crc", [&] { ZlibInflate(in, zlibCrc); }},
      {"isal inflate + crc + write",
       [&] {
         fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         if (fd < 0) std::exit(1);
         IsalInflate(in, kOut, write);
       }},
  };
  for (const Step& s : steps) {
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
      best = std::min(best, Seconds(s.run));
      if (fd >= 0) {
        // The flush of what this repeat wrote, timed apart; the file goes before the next one.
        flush = std::min(flush, Seconds([&] { ::fdatasync(fd); }));
        ::close(fd);
        fd = -1;
        ::unlink(scratch.c_str());
      }
    }
    std::printf("  %-28s %6.3f s  %6.0f MiB/s\n", s.what, best, mib / best);
  }
  std::printf("  %-28s %6.3f s  %6.0f MiB/s\n", "fdatasync of the written file", flush,
              mib / flush);
  return 0;
}
