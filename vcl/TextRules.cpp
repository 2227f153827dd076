#include "TextRules.h"

namespace vcl {

std::string WithFinalFullStop(std::string text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
    text += '.';
  }
  return text;
}

std::string_view TitleStem(std::string_view fileName) {
  return fileName.substr(0, fileName.find('.'));
}

}  // namespace vcl
