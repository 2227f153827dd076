#include "PasswordVariants.h"

#include <algorithm>
#include <optional>

#include "CodePages.h"

namespace k38::unz {

std::vector<std::string> PasswordVariants(const std::string& typed) {
  std::vector<std::string> forms{typed};
  for (const text::CodePage page :
       {text::CodePage::Cp437, text::CodePage::Cp850, text::CodePage::Windows1252}) {
    std::optional<std::string> form = text::Utf8ToCodePage(page, typed);
    if (form && std::find(forms.begin(), forms.end(), *form) == forms.end()) {
      forms.push_back(std::move(*form));
    }
  }
  return forms;
}

}  // namespace k38::unz
