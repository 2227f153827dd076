// The gauge as a screen reader reads it, in process: WM_GETOBJECT answered with an accessible
// progress bar whose value is the text the gauge shows and whose name is "Progress" (as the Qt
// gauge's), the value-change event when the shown percentage changes, and an object that a client
// still holds after the window is gone answering as disconnected.

// oleacc.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <oleacc.h>
// clang-format on

#include <string>
#include <vector>

#include "ComApartment.h"
#include "MainForm.h"
#include "MessageLoop.h"
#include "Win32Test.h"

using wintest::Check;
using wintest::CheckEq;

namespace {

VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

std::string FromBstr(BSTR text) {
  std::string out = text != nullptr ? vcl::ToCoreText(std::wstring_view(text, SysStringLen(text)))
                                    : std::string("(null)");
  SysFreeString(text);
  return out;
}

std::string ValueOf(IAccessible* object) {
  BSTR value = nullptr;
  const HRESULT got = object->get_accValue(Self(), &value);
  return SUCCEEDED(got) ? FromBstr(value) : "(error " + std::to_string(got) + ")";
}

long RoleOf(IAccessible* object) {
  VARIANT role;
  VariantInit(&role);
  if (FAILED(object->get_accRole(Self(), &role)) || role.vt != VT_I4) {
    return -1;
  }
  return role.lVal;
}

// What WM_GETOBJECT hands a client, read back as the client's accessibility library reads it.
IAccessible* ObjectOf(HWND gauge) {
  const LRESULT reference = SendMessageW(gauge, WM_GETOBJECT, 0, OBJID_CLIENT);
  Check(reference > 0, "the gauge answers WM_GETOBJECT for its client area");
  IAccessible* object = nullptr;
  if (reference > 0) {
    Check(SUCCEEDED(ObjectFromLresult(reference, __uuidof(IAccessible), 0,
                                      reinterpret_cast<void**>(&object))),
          "the answer is an IAccessible");
  }
  return object;
}

void TestRoleValueName(TForm1& form1) {
  IAccessible* object = ObjectOf(form1.Gauge1);
  if (object == nullptr) {
    return;
  }
  CheckEq(RoleOf(object), ROLE_SYSTEM_PROGRESSBAR, "the gauge's role is a progress bar");
  struct Row {
    int position;
    const char* shown;
  };
  for (const Row& row : {Row{0, "0%"}, Row{36, "36%"}, Row{39, "39%"}, Row{136, "100%"}}) {
    form1.SetGaugePosition(row.position);
    CheckEq(ValueOf(object), row.shown,
            "the value at " + std::to_string(row.position) + " is the text the gauge shows");
  }
  BSTR name = nullptr;
  Check(SUCCEEDED(object->get_accName(Self(), &name)), "the gauge has a name");
  CheckEq(FromBstr(name), "Progress", "the gauge's name, as the Qt gauge's");

  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = 1;
  VARIANT role;
  VariantInit(&role);
  CheckEq(object->get_accRole(child, &role), E_INVALIDARG, "the gauge has no children");

  // What the standard object answers for the window: its place, its window.
  long left = 0;
  long top = 0;
  long width = 0;
  long height = 0;
  RECT screen;
  GetWindowRect(form1.Gauge1, &screen);
  Check(SUCCEEDED(object->accLocation(&left, &top, &width, &height, Self())) &&
            left == screen.left && top == screen.top && width == screen.right - screen.left &&
            height == screen.bottom - screen.top,
        "the gauge's place on the screen");
  HWND window = nullptr;
  Check(SUCCEEDED(WindowFromAccessibleObject(object, &window)) && window == form1.Gauge1,
        "the object names its window");
  object->Release();

  // The way screen readers ask.
  IAccessible* found = nullptr;
  Check(SUCCEEDED(AccessibleObjectFromWindow(form1.Gauge1, OBJID_CLIENT, __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&found))) &&
            found != nullptr && RoleOf(found) == ROLE_SYSTEM_PROGRESSBAR,
        "AccessibleObjectFromWindow gives the progress bar");
  if (found != nullptr) {
    found->Release();
  }
  CheckEq(SendMessageW(form1.Gauge1, WM_GETOBJECT, 0, OBJID_WINDOW), 0,
          "the window's frame is left to the system's object");
}

struct SeenEvent {
  HWND window;
  LONG object;
  LONG child;
  std::string value;  // the accessible value when the event came
};
std::vector<SeenEvent> seen;

void CALLBACK OnValueChange(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                            DWORD) {
  SeenEvent event{window, object, child, "(none)"};
  IAccessible* accessible = nullptr;
  VARIANT which;
  VariantInit(&which);
  if (SUCCEEDED(AccessibleObjectFromEvent(window, object, child, &accessible, &which))) {
    BSTR value = nullptr;
    if (SUCCEEDED(accessible->get_accValue(which, &value))) {
      event.value = FromBstr(value);
    }
    accessible->Release();
  }
  seen.push_back(event);
}

void TestValueChangeEvent(TForm1& form1) {
  form1.SetGaugePosition(40);
  const HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, OnValueChange,
                      GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  Check(hook != nullptr, "a value-change hook is set");
  seen.clear();
  // Each change is let through before the next, as a screen reader out of process meets them.
  for (const int position : {41, 41, 140, 100}) {  // 41 again and 100 (as 140) show no change
    form1.SetGaugePosition(position);
    vcl::ProcessPendingInput();
  }
  UnhookWinEvent(hook);
  CheckEq(static_cast<long long>(seen.size()), 2, "one event per change of the shown percentage");
  const char* values[] = {"41%", "100%"};
  for (std::size_t i = 0; i < seen.size() && i < 2; ++i) {
    Check(seen[i].window == form1.Gauge1 && seen[i].object == OBJID_CLIENT &&
              seen[i].child == CHILDID_SELF,
          "the event names the gauge's client area");
    CheckEq(seen[i].value, values[i], "the event's object gives the new value");
  }
}

void TestOutlivesWindow() {
  IAccessible* object = nullptr;
  {
    TForm1 form1;
    object = ObjectOf(form1.Gauge1);
  }
  if (object == nullptr) {
    return;
  }
  BSTR value = nullptr;
  CheckEq(object->get_accValue(Self(), &value), RPC_E_DISCONNECTED,
          "an object held after its window is gone answers as disconnected");
  long left = 0;
  CheckEq(object->accLocation(&left, &left, &left, &left, Self()), RPC_E_DISCONNECTED,
          "and so does what the standard object answered");
  object->Release();
}

}  // namespace

int main() {
  // The windows' thread in an apartment, as the program's entry puts it; here it is the screen
  // reader's thread too.
  const vcl::ComApartment com;
  {
    TForm1 form1;
    TestRoleValueName(form1);
    TestValueChangeEvent(form1);
  }
  TestOutlivesWindow();
  return wintest::Finish("tst_win32_gauge");
}
