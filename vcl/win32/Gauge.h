#pragma once
// TGauge, the class library's sample gauge, as a window class: a horizontal bar from 0 to 100 with
// a 1-pixel black frame, white inside, a black bar from the left and the percentage centred in
// inverse colours. It answers the progress bar's PBM_SETPOS, PBM_GETPOS and PBM_GETRANGE, and
// WM_GETTEXT with the percentage it shows, so tests and assistive tools read it like one; and
// WM_GETOBJECT with an accessible progress bar whose value is that percentage (GaugeAccessible.h),
// raising EVENT_OBJECT_VALUECHANGE when it changes.

#include <windows.h>

namespace vcl {

inline constexpr const wchar_t* kGaugeClass = L"TGauge";

/// Registers the window class once per process; later calls do nothing.
void RegisterGaugeClass();

/// The gauge's position (PBM_GETPOS).
int GaugePosition(HWND gauge);
/// Stores the position clamped to 0..100 (PBM_SETPOS). When the shown percentage changes the
/// gauge repaints at once, inside the running handler.
void SetGaugePosition(HWND gauge, int position);

}  // namespace vcl
