#include "welcmLayout.h"

namespace forms::form2 {

std::string WelcomeText(std::string_view lineBreak) {
  std::string text;
  for (std::size_t i = 0; i < kWelcomeLines.size(); ++i) {
    if (i > 0) {
      text += lineBreak;
    }
    text += kWelcomeLines[i];
  }
  return text;
}

}  // namespace forms::form2
