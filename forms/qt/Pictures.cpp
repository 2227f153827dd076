#include "Pictures.h"

// Drawn by scripts/make-pictures.py; XPM is C source, so the pictures need no resource files.
#include "pictures/k38-plov-install.xpm"
#include "pictures/logo.xpm"

namespace forms {

QPixmap ProgramIcon() { return QPixmap(k38_plov_install_xpm); }

QPixmap LogoPicture() { return QPixmap(logo_xpm); }

}  // namespace forms
