#include "FileNames.h"

namespace k38::fileio {

NameRules SystemNameRules() { return NameRules::Windows; }

}  // namespace k38::fileio
