#include "webjump/web_jump_win.h"

#include <windows.h>

#include "platform/busy_cursor_win.h"
#include "platform/com_apartment_win.h"
#include "platform/file_search_win.h"
#include "platform/system_library_win.h"
#include "webjump/go_aol_form_win.h"

namespace diascope {

namespace {

// HlinkNavigateString(IUnknown* target, LPCWSTR address): S_OK when started.
using HlinkNavigateStringFn = HRESULT(WINAPI*)(void* target, const wchar_t* address);

std::wstring AnsiToWide(const std::string& text) {
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(size_t(length), L'\0');
  if (::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length) != length) {
    return std::wstring();
  }
  wide.resize(size_t(length) - 1);  // the terminator
  return wide;
}

bool StartAOL(const std::string& program, const std::string& address) {
  TGoAOLForm form;
  if (!form.Create()) return false;
  // The full-screen saver window is top-most; without an owner this dialog
  // would open behind it, out of sight.
  form.SetTopMost();
  form.SetText(TGoAOLForm::UrlLbl, address);
  if (form.ShowModal() != kModalResultOk) return false;
  // Quoted whole, so a path with blanks is one program name; no arguments.
  const std::string command = "\"" + program + "\"";
  return ::WinExec(command.c_str(), SW_SHOWNORMAL) > 31;
}

bool NavigateTo(const std::string& address) {
  BusyCursor busy;
  SystemLibrary urlmon("urlmon.dll");
  // Through void(*)(), the generic function pointer, as GetProcAddress results go.
  const auto navigate = reinterpret_cast<HlinkNavigateStringFn>(
      reinterpret_cast<void (*)()>(urlmon.Proc("HlinkNavigateString")));
  if (!navigate) return false;
  const std::wstring wide = AnsiToWide(address);
  if (wide.empty()) return false;
  ComApartment com;
  return navigate(nullptr, wide.c_str()) == S_OK;
}

}  // namespace

bool FindAOL(std::string& path) {
  FileSearch search("C:\\AOL*");
  if (!search.Found()) return false;
  do {
    const WIN32_FIND_DATAA& entry = search.Entry();
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const std::string candidate = std::string("C:\\") + entry.cFileName + "\\AOL.EXE";
    // Anything of that name counts.
    if (::GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) {
      path = candidate;
      return true;
    }
  } while (search.Next());
  return false;
}

bool JumpToWeb(const std::string& address) {
  if (address.empty()) return false;
  std::string program;
  if (FindAOL(program)) return StartAOL(program, address);
  return NavigateTo(address);
}

}  // namespace diascope
