#pragma once

#include <QPixmap>

namespace forms {

/// The program's icon, 32 x 32: the windows' icon and the welcome window's Image2.
QPixmap ProgramIcon();
/// The welcome window's logo, 103 x 84.
QPixmap LogoPicture();

}  // namespace forms
