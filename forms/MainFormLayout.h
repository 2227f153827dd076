#pragma once
// The main window Form1: caption only, fixed size, centred when shown.

#include <array>

#include "Layout.h"

namespace forms::form1 {

inline constexpr FormLayout kForm{"Form1", "k38-plov-Install v1.0", 371, 147};

// The description the entry writer stores under "description": one line, its "\n" written as a
// backslash and an n.
inline constexpr std::string_view kDescription =
    "Tollamar K-38 G Corvanta, Quorvane \\nregistration  D-NOLT.\\nFor the fans of Quorvane. A "
    "fictitious livery for real fun.\\n\\nDate: May 2002, \\nModel Version AP 6.1f";

// Neither button is a default or cancel button.
inline constexpr ControlLayout kButton1{
    "Button1", ControlKind::PushButton, {288, 112, 75, 25}, "Install", {}, 1};
inline constexpr ControlLayout kPanel1{"Panel1", ControlKind::Panel, {8, 8, 353, 97}, ""};
inline constexpr ControlLayout kImage23{
    "Image23", ControlKind::Picture, {16, 16, 33, 33}, "", "Panel1"};
inline constexpr ControlLayout kLabel2{
    "Label2", ControlKind::Label, {56, 16, 0, 0}, "Press install...", "Panel1", 0, true};
inline constexpr ControlLayout kLabel1{
    "Label1", ControlKind::Label, {56, 32, 0, 0}, "Progress:", "Panel1"};
// The gauge shows no caption: this one is its name for assistive tools.
inline constexpr ControlLayout kGauge1{
    "Gauge1", ControlKind::Gauge, {16, 56, 321, 25}, "Progress", "Panel1"};
inline constexpr ControlLayout kButton2{
    "Button2", ControlKind::PushButton, {200, 112, 75, 25}, "Cancel", {}, 2};
// Never shown: only a holder of the description text, without word wrap.
inline constexpr ControlLayout kMemo1{
    "Memo1", ControlKind::Memo, {8, 112, 177, 25}, kDescription, {}, 0, false, false};

/// Every control in creation order (a panel before its children, buttons in tab order).
inline constexpr std::array kControls{kButton1, kPanel1, kImage23, kLabel2,
                                      kLabel1,  kGauge1, kButton2, kMemo1};

}  // namespace forms::form1
