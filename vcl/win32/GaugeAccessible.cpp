#include "GaugeAccessible.h"

#include <atomic>
#include <new>
#include <string>

namespace vcl {
namespace {

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// A window's text as the window itself keeps it (its caption), or as it answers WM_GETTEXT.
std::wstring TextOf(HWND window, bool caption) {
  const auto length =
      static_cast<std::size_t>(caption ? DefWindowProcW(window, WM_GETTEXTLENGTH, 0, 0)
                                       : SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  const WPARAM capacity = text.size();
  const auto buffer = reinterpret_cast<LPARAM>(text.data());
  text.resize(static_cast<std::size_t>(caption
                                           ? DefWindowProcW(window, WM_GETTEXT, capacity, buffer)
                                           : SendMessageW(window, WM_GETTEXT, capacity, buffer)));
  return text;
}

HRESULT ToBstr(const std::wstring& text, BSTR* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The role and the value are the gauge's own; every other answer is the standard object's, which
// knows the window's place, state and neighbours.
class GaugeAccessible final : public IAccessible, public IOleWindow {
 public:
  GaugeAccessible(HWND gauge, IAccessible* standard) : gauge_(gauge), standard_(standard) {}
  GaugeAccessible(const GaugeAccessible&) = delete;
  GaugeAccessible& operator=(const GaugeAccessible&) = delete;

  void Disconnect() {
    gauge_ = nullptr;
    if (standard_ != nullptr) {
      standard_->Release();
      standard_ = nullptr;
    }
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IDispatch)) ||
        IsEqualIID(id, __uuidof(IAccessible))) {
      *out = static_cast<IAccessible*>(this);
    } else if (IsEqualIID(id, __uuidof(IOleWindow))) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      Disconnect();
      delete this;
    }
    return left;
  }

  // IDispatch: no type information; clients call the methods themselves.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) {
      return E_POINTER;
    }
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible: the gauge's own answers.
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (gauge_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    if (role == nullptr) {
      return E_POINTER;
    }
    if (!IsSelf(child)) {
      return E_INVALIDARG;
    }
    VariantInit(role);
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_PROGRESSBAR;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (gauge_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    return IsSelf(child) ? ToBstr(TextOf(gauge_, false), value) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (gauge_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    const std::wstring caption = IsSelf(child) ? TextOf(gauge_, true) : std::wstring();
    return caption.empty() ? standard_->get_accName(child, name) : ToBstr(caption, name);
  }
  // An indicator: assistive technology may read it, not change it.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  // IAccessible: the standard object's answers.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_ != nullptr ? standard_->get_accParent(parent) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return standard_ != nullptr ? standard_->get_accChildCount(count) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return standard_ != nullptr ? standard_->get_accChild(child, out) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    return standard_ != nullptr ? standard_->get_accDescription(child, out) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    return standard_ != nullptr ? standard_->get_accState(child, out) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
    return standard_ != nullptr ? standard_->get_accHelp(child, out) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_ != nullptr ? standard_->get_accHelpTopic(file, child, topic)
                                : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return standard_ != nullptr ? standard_->get_accKeyboardShortcut(child, out)
                                : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    return standard_ != nullptr ? standard_->get_accFocus(out) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    return standard_ != nullptr ? standard_->get_accSelection(out) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    return standard_ != nullptr ? standard_->get_accDefaultAction(child, out) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_ != nullptr ? standard_->accSelect(flags, child) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return standard_ != nullptr ? standard_->accLocation(left, top, width, height, child)
                                : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_ != nullptr ? standard_->accNavigate(direction, start, end)
                                : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return standard_ != nullptr ? standard_->accHitTest(left, top, child) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_ != nullptr ? standard_->accDoDefaultAction(child) : RPC_E_DISCONNECTED;
  }

  // IOleWindow: the window the object belongs to, as the standard objects tell it.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) {
      return E_POINTER;
    }
    *window = gauge_;
    return gauge_ != nullptr ? S_OK : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

 private:
  ~GaugeAccessible() = default;

  HWND gauge_;
  IAccessible* standard_;
  std::atomic<ULONG> references_{1};
};

}  // namespace

IAccessible* MakeGaugeAccessible(HWND gauge) {
  void* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(gauge, OBJID_CLIENT, __uuidof(IAccessible), &standard))) {
    return nullptr;
  }
  auto* made = new (std::nothrow) GaugeAccessible(gauge, static_cast<IAccessible*>(standard));
  if (made == nullptr) {
    static_cast<IAccessible*>(standard)->Release();
  }
  return made;
}

void DisconnectGaugeAccessible(IAccessible* object) {
  auto* accessible = static_cast<GaugeAccessible*>(object);
  accessible->Disconnect();
  accessible->Release();
}

}  // namespace vcl
