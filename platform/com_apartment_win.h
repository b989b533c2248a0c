#pragma once
// COM on the calling thread for the life of the owner: the system's hyperlink
// and shell services may hand the work to COM objects.
#include <windows.h>
#include <objbase.h>

namespace diascope {

class ComApartment {
 public:
  // https://learn.microsoft.com/windows/win32/api/combaseapi/nf-combaseapi-coinitializeex
  // A thread that already has COM (in any model) keeps it as it is.
  ComApartment()
      : initialized_(SUCCEEDED(
            ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (initialized_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialized_;
};

}  // namespace diascope
