#pragma once
// A window's layout as data, as the class library's form files hold it: every toolkit builds its
// windows from these records, so places, sizes, captions, texts and tab order exist once.

#include <string_view>

namespace forms {

enum class ControlKind { PushButton, Panel, Picture, Label, Gauge, Memo, Bevel };

/// Left, top, width, height in pixels, relative to the client area or to the parent control.
/// A label's width and height are zero: it sizes itself to its text.
struct Place {
  int left;
  int top;
  int width;
  int height;
};

struct ControlLayout {
  std::string_view name;
  ControlKind kind;
  Place place;
  std::string_view caption;
  /// The control it lies in (a panel), or empty for the window's client area.
  std::string_view parent = {};
  /// Position in the window's tab order, counted from 1; 0 for a control that takes no focus.
  int tabOrder = 0;
  bool bold = false;
  bool visible = true;
  /// The window's default button (Enter presses it when no other button has the focus).
  bool isDefault = false;
};

struct FormLayout {
  std::string_view name;
  std::string_view caption;
  int clientWidth;
  int clientHeight;
};

}  // namespace forms
