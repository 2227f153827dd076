// Writes the benchmark inputs: incompressible random files and texture-like files (an image
// header, smooth gradients with a little noise, as liveries' bitmaps are), one at a time or a
// folder of many small ones.
//
//   zip_bench_data random|texture FILE BYTES SEED
//   zip_bench_data small FOLDER COUNT MIN_BYTES MAX_BYTES SEED   (texture-like, sizes uniform)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

bool WriteOne(const std::string& kind, const std::string& path, std::uint64_t bytes,
              std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::vector<std::uint8_t> row(std::size_t{4096} * 3);
  std::uint64_t written = 0, y = 0;
  if (kind == "texture") {
    const char header[54] = {'B', 'M'};
    std::fwrite(header, 1, std::min<std::uint64_t>(sizeof header, bytes), f);
    written = std::min<std::uint64_t>(sizeof header, bytes);
  }
  while (written < bytes) {
    if (kind == "random") {
      for (std::size_t i = 0; i < row.size(); i += 8) {
        const std::uint64_t v = gen();
        for (int k = 0; k < 8; ++k) row[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
      }
    } else {
      for (std::size_t x = 0; x < row.size() / 3; ++x) {
        const std::uint64_t noise = gen() & 7;
        row[3 * x] = static_cast<std::uint8_t>((x / 16 + y / 32) & 0xFF);
        row[3 * x + 1] = static_cast<std::uint8_t>(((x + y) / 24 + noise) & 0xFF);
        row[3 * x + 2] = static_cast<std::uint8_t>((y / 8) & 0xFF);
      }
      ++y;
    }
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(row.size(), bytes - written));
    std::fwrite(row.data(), 1, n, f);
    written += n;
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (kind == "small" && argc == 7) {
    const std::uint64_t count = std::strtoull(argv[3], nullptr, 10);
    const std::uint64_t low = std::strtoull(argv[4], nullptr, 10);
    const std::uint64_t high = std::strtoull(argv[5], nullptr, 10);
    std::mt19937_64 sizes(std::strtoull(argv[6], nullptr, 10));
    std::uniform_int_distribution<std::uint64_t> size(low, std::max(low, high));
    for (std::uint64_t i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/small%05llu.bmp", static_cast<unsigned long long>(i));
      if (!WriteOne("texture", argv[2] + std::string(name), size(sizes), i + 1)) return 1;
    }
    return 0;
  }
  if ((kind == "random" || kind == "texture") && argc == 5) {
    return WriteOne(kind, argv[2], std::strtoull(argv[3], nullptr, 10),
                    std::strtoull(argv[4], nullptr, 10))
               ? 0
               : 1;
  }
  std::fprintf(stderr,
               "usage: %s random|texture FILE BYTES SEED\n"
               "       %s small FOLDER COUNT MIN_BYTES MAX_BYTES SEED\n",
               argv[0], argv[0]);
  return 2;
}
