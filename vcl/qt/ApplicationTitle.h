#pragma once
// The application's title: the caption of the simple message box, the error box and the archive
// component's boxes. The program sets no title of its own; it comes from the program file's name.

#include <QString>

namespace vcl {

/// The title for a program file: its name without the folder, cut at the first full stop, every
/// letter after the first in lower case ("/opt/bin/SETUP.EXE" gives "Setup").
QString TitleFromProgramPath(const QString& programPath);

/// The running program's title, from the file the process was started from.
QString ApplicationTitle();

}  // namespace vcl
