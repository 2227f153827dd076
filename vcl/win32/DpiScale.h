#pragma once
// The windows are laid out in pixels at 96 DPI and scaled to the system's DPI, which a process
// that declares itself DPI aware (its manifest) reads and keeps for its whole life.

namespace vcl {

/// The system's DPI, read once.
int SystemDpi();

/// A length given in pixels at 96 DPI, in pixels at the system's DPI, rounded to the nearest
/// (halves up).
int Scaled(int pixels);

}  // namespace vcl
