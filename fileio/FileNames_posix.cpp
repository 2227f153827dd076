#include "FileNames.h"

namespace k38::fileio {

NameRules SystemNameRules() { return NameRules::Posix; }

}  // namespace k38::fileio
