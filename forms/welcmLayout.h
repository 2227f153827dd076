#pragma once
// The welcome window Form2: close box only, a size dragging does not change, centred when shown.

#include <array>
#include <string>
#include <string_view>

#include "Layout.h"

namespace forms::form2 {

inline constexpr FormLayout kForm{"Form2", "Welcome to the K-38 Quorvane install program", 473,
                                  241};

inline constexpr ControlLayout kImage1{"Image1", ControlKind::Picture, {0, 0, 103, 84}, ""};
inline constexpr ControlLayout kImage2{"Image2", ControlKind::Picture, {120, 16, 32, 32}, ""};
// Read-only, no border, button-face colour, vertical scroll bar, wrapped at its width; it keeps
// Enter for itself.
inline constexpr ControlLayout kMemo1{"Memo1", ControlKind::Memo, {168, 0, 297, 193}, "", {}, 1};
inline constexpr ControlLayout kBevel1{"Bevel1", ControlKind::Bevel, {0, 200, 473, 17}, ""};
inline constexpr ControlLayout kButton1{
    "Button1", ControlKind::PushButton, {392, 216, 75, 25}, "Cancel", {}, 2};
inline constexpr ControlLayout kButton2{
    "Button2", ControlKind::PushButton, {304, 216, 75, 25}, "&Next >", {}, 3, false, true, true};

/// Every control in creation order; the focusable ones in tab order.
inline constexpr std::array kControls{kImage1, kImage2, kMemo1, kBevel1, kButton1, kButton2};

/// The welcome text's 27 lines; trailing spaces are part of the text.
inline constexpr std::array<std::string_view, 27> kWelcomeLines{
    "",
    "Welcome to the K-38 plov install program.",
    "This program will install the plov on your ",
    "Quorvane's Tollamar K-38.",
    "",
    "It is strongly recommended that you exit all Windows ",
    "programs before running this install program.",
    "",
    "To install the plov on your Tollamar K-38 you must copy ",
    "the install file and the folder \"k38-plov-data\" in the main ",
    "folder of the Tollamar K-38 which includes the \"Aircraft.cfg\" ",
    "file.",
    "Then start the install program there.",
    "",
    "Click Cancel to quit Install program.",
    "Click Next to continue with the install program.",
    "",
    "Note: ",
    "Under no circumstances will Quorvane be liable for ",
    "any damages or losses arising from the use or misuse of this ",
    "software. ",
    "If you use this software, you agree to these terms.",
    "",
    "(c) 2002 Quorvane",
    "",
    "Home Page: http://www.example.com/",
    "E-Mail: info@example.com",
};

/// The welcome text, its lines joined by lineBreak (a toolkit's text box wants "\n" or "\r\n").
std::string WelcomeText(std::string_view lineBreak);

}  // namespace forms::form2
