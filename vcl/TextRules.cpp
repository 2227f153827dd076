#include "TextRules.h"

#include <utility>

namespace vcl {

std::string WithFinalFullStop(std::string text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
    text += '.';
  }
  return text;
}

std::string HandlerErrorText(std::exception_ptr error) {
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = kUnexpectedErrorText;
  }
  return WithFinalFullStop(std::move(text));
}

std::string_view TitleStem(std::string_view fileName) {
  return fileName.substr(0, fileName.find('.'));
}

}  // namespace vcl
