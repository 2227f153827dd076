#include "ApplicationTitle.h"

#include <windows.h>

#include "CoreText.h"
#include "TextRules.h"

namespace vcl {

std::wstring TitleFromProgramPath(std::wstring_view programPath) {
  const std::size_t slash = programPath.find_last_of(L"\\/");
  const std::wstring_view name =
      slash == std::wstring_view::npos ? programPath : programPath.substr(slash + 1);
  std::wstring title = FromCoreText(TitleStem(ToCoreText(name)));
  if (title.size() > 1) {
    CharLowerBuffW(title.data() + 1, static_cast<DWORD>(title.size() - 1));
  }
  return title;
}

std::wstring ApplicationTitle() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return TitleFromProgramPath(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace vcl
