#pragma once
// The application's title: the caption of the simple message box, the error box, the password
// prompt and the archive component's boxes. It comes from the program file's name.

#include <string>
#include <string_view>

namespace vcl {

/// The title for a program file: its name without the folder ("\" or "/"), cut at the first full
/// stop, every letter after the first in lower case ("C:\Bin\SETUP.EXE" gives "Setup").
std::wstring TitleFromProgramPath(std::wstring_view programPath);

/// The running program's title, from its module's file name.
std::wstring ApplicationTitle();

}  // namespace vcl
