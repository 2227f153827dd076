#pragma once
// COM for the windows' thread while the owner lives: the gauge hands its accessible object to
// screen readers through COM, which marshals it only from a thread in an apartment.

#include <objbase.h>

namespace vcl {

class ComApartment {
 public:
  ComApartment() : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (entered_) {
      CoUninitialize();
    }
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool entered_;
};

}  // namespace vcl
