#pragma once
// Screen readers and GUI test robots read the gauge as a progress bar whose value is the text it
// shows ("36%"), as the Qt gauge's accessible interface has it, and whose name is the gauge's
// caption. The system's standard object for the window answers everything else (place, state,
// parent, navigation).

// oleacc.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <oleacc.h>
// clang-format on

namespace vcl {

/// A new accessible object for the gauge's client area, holding one reference for the caller; its
/// value is the gauge's WM_GETTEXT, its name the caption the gauge was created with. nullptr when
/// the system's standard object cannot be made.
IAccessible* MakeGaugeAccessible(HWND gauge);

/// Cuts the object off its window, which is being destroyed, and drops the caller's reference: a
/// client that still holds the object gets RPC_E_DISCONNECTED from every call.
void DisconnectGaugeAccessible(IAccessible* object);

}  // namespace vcl
