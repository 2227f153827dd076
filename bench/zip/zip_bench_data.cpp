// Writes the benchmark inputs: incompressible random files and texture-like files (an image
// header, smooth gradients with a little noise, as liveries' bitmaps are).
//
//   zip_bench_data random|texture FILE BYTES SEED

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s random|texture FILE BYTES SEED\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  const std::uint64_t bytes = std::strtoull(argv[3], nullptr, 10);
  std::mt19937_64 gen(std::strtoull(argv[4], nullptr, 10));
  FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr) return 1;
  std::vector<std::uint8_t> row(std::size_t{4096} * 3);
  std::uint64_t written = 0, y = 0;
  if (kind == "texture") {
    const char header[54] = {'B', 'M'};
    std::fwrite(header, 1, sizeof header, f);
    written = sizeof header;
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
  return std::fclose(f) == 0 ? 0 : 1;
}
