#pragma once
// Building Win32 controls from the shared layout records. The records give pixels at 96 DPI; the
// windows scale them to the system's DPI (places, sizes and, through the windows' font, texts).

#include <windows.h>

#include <string>
#include <string_view>

#include "Layout.h"

namespace forms {

/// Creates the control a layout record describes, as a child of parent, in the windows' font
/// (bold where the record says so), visible unless the record hides it, a tab stop when it has a
/// place in the tab order. extraStyle adds what the record cannot say (a picture's kind, a text
/// box's wrapping). A label is sized to its text.
HWND CreateControl(const ControlLayout& control, HWND parent, int id, DWORD extraStyle = 0);

/// A place at the system's DPI. Its edges are scaled, not its width and height, so controls that
/// touch or line up at 96 DPI still do.
Place ScaledPlace(const Place& place);

/// Sizes a label to hold text on one line in its font. Called before the text is set, so the label
/// never paints it at its old width.
void SizeToText(HWND label, std::wstring_view text);

/// The outer size of a top-level window of that style whose client area is the form's, scaled.
SIZE OuterSize(const FormLayout& form, DWORD style, DWORD exStyle);

/// Registers a form's window class once: the program's icon, the arrow, the button face.
void RegisterFormClass(const wchar_t* className, WNDPROC procedure);

/// A fixed size for WM_GETMINMAXINFO: dragging the frame or maximizing keeps the outer size.
void KeepSize(MINMAXINFO& limits, SIZE outer);

/// Moves a top-level window to the centre of the screen's work area.
void CentreOnScreen(HWND window);

/// The text of a window (a control's caption, a text box's content) as UTF-8.
std::string WindowText(HWND window);

}  // namespace forms
