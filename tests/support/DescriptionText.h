#pragma once
// Memo1's text as every test folder expects it, in one place: the one line of the livery's
// description (literal backslash-n pairs, two blanks after "registration"), and the box's whole
// text, which ends the line in CR LF.

#include <string>

namespace k38::test {

inline const std::string kDescriptionLine =
    "Tollamar K-38 G Corvanta, Quorvane \\nregistration  D-NOLT.\\nFor the fans of Quorvane. A "
    "fictitious livery for real fun.\\n\\nDate: May 2002, \\nModel Version AP 6.1f";

inline const std::string kDescriptionText = kDescriptionLine + "\r\n";

}  // namespace k38::test
