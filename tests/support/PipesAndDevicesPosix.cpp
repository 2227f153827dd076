#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "PipesAndDevices.h"

namespace k38::test {

bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

bool MakeNullDevice(const std::filesystem::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

}  // namespace k38::test
