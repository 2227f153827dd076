// The program's application manifest as the system reads it: the program file's manifest
// resource made into an activation context and queried back (the run level, the supported
// versions, the DPI and long-path settings), and this test, built with the same resources,
// running with the common controls 6.
//
//   tst_win32_manifest PROGRAM.exe

// shellapi.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "CoreText.h"
#include "Win32Test.h"

using wintest::Check;
using wintest::CheckEq;

namespace {

struct ActivationContext {
  HANDLE handle = INVALID_HANDLE_VALUE;
  explicit ActivationContext(const std::wstring& program) {
    ACTCTXW context{};
    context.cbSize = sizeof(context);
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = program.c_str();
    context.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    handle = CreateActCtxW(&context);
  }
  ~ActivationContext() {
    if (handle != INVALID_HANDLE_VALUE) {
      ReleaseActCtx(handle);
    }
  }
  ActivationContext(const ActivationContext&) = delete;
  ActivationContext& operator=(const ActivationContext&) = delete;
};

std::string Setting(HANDLE context, const wchar_t* space, const wchar_t* name) {
  wchar_t value[64] = {};
  SIZE_T written = 0;
  if (QueryActCtxSettingsW(0, context, space, name, value, 64, &written) == FALSE) {
    return "(none)";
  }
  return vcl::ToCoreText(value);
}

// The supported versions, looked for as bytes: the layout of the answer's elements differs
// between the versions of the system.
void CheckSupportedVersions(HANDLE context) {
  std::vector<unsigned char> answer(4096);
  SIZE_T written = 0;
  const bool read = QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext,
                                 answer.data(), answer.size(), &written) != FALSE;
  Check(read, "the manifest's compatibility section is read");
  answer.resize(read ? written : 0);
  struct Version {
    const char* name;
    GUID id;
  };
  const Version versions[] = {
      {"Windows 7", {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
      {"Windows 8", {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
      {"Windows 8.1",
       {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
      {"Windows 10 and 11",
       {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
  };
  for (const Version& version : versions) {
    const auto* id = reinterpret_cast<const unsigned char*>(&version.id);
    bool found = false;
    for (std::size_t at = 0; !found && at + sizeof(GUID) <= answer.size(); ++at) {
      found = std::equal(id, id + sizeof(GUID), answer.begin() + static_cast<std::ptrdiff_t>(at));
    }
    Check(found, std::string("the manifest names ") + version.name + " as supported");
  }
}

void TestProgramManifest(const std::wstring& program) {
  const ActivationContext context(program);
  Check(context.handle != INVALID_HANDLE_VALUE,
        "the program file holds a manifest the system reads (error " +
            std::to_string(GetLastError()) + ")");
  if (context.handle == INVALID_HANDLE_VALUE) {
    return;
  }
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
  SIZE_T written = 0;
  Check(QueryActCtxW(0, context.handle, nullptr, RunlevelInformationInActivationContext, &level,
                     sizeof(level), &written) != FALSE,
        "the manifest's run level is read");
  CheckEq(static_cast<long long>(level.RunLevel), ACTCTX_RUN_LEVEL_AS_INVOKER,
          "the program runs as the user who starts it");
  CheckEq(static_cast<long long>(level.UiAccess), 0, "the program asks for no UI access");
  CheckSupportedVersions(context.handle);
  CheckEq(Setting(context.handle, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                  L"dpiAware"),
          "true", "the program is DPI aware");
  CheckEq(Setting(context.handle, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                  L"longPathAware"),
          "true", "the program is long-path aware");
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) {
    c = static_cast<wchar_t>(std::towlower(c));
  }
  return text;
}

// The same manifest is this program's: its common controls come from the side-by-side assembly of
// version 6, not from the system folder's version 5.
void TestCommonControlsSix() {
  const HMODULE controls = LoadLibraryW(L"comctl32.dll");
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(controls, path, MAX_PATH);
  const std::wstring where = Lower(path);
  Check(where.find(L"microsoft.windows.common-controls") != std::wstring::npos &&
            where.find(L"_6.0.") != std::wstring::npos,
        "the common controls 6 are loaded, from " + vcl::ToCoreText(path));
  FreeLibrary(controls);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count != 2) {
    std::fprintf(stderr, "usage: tst_win32_manifest PROGRAM.exe\n");
    return 2;
  }
  TestProgramManifest(args[1]);
  LocalFree(args);
  TestCommonControlsSix();
  return wintest::Finish("tst_win32_manifest");
}
