#include "platform/known_folder_win.h"

#include <windows.h>
#include <objbase.h>  // CoTaskMemFree

#include <memory>

#include "platform/system_library_win.h"
#include "platform/wide_text_win.h"

namespace diascope {

namespace {

// FOLDERID_LocalAppData: https://learn.microsoft.com/windows/win32/shell/knownfolderid
constexpr GUID kLocalAppData = {0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};
// FOLDERID_Pictures
constexpr GUID kPictures = {0x33E28130, 0x4E1E, 0x4676, {0x83, 0x5A, 0x98, 0x39, 0x5C, 0x3B, 0xC3, 0xBB}};
constexpr DWORD kCreateFolder = 0x00008000;  // KF_FLAG_CREATE

// https://learn.microsoft.com/windows/win32/api/shlobj_core/nf-shlobj_core-shgetknownfolderpath
using GetKnownFolderPath = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);

struct TaskMemoryFree {
  void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};

// Empty when `wide` has a character the ANSI code page lacks: a '?' in its
// place would name another folder.
std::string ToAnsi(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  // A UTF-8 code page holds every character and takes neither the flag nor the question.
  const bool utf8 = ::GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL lossy = FALSE;
  BOOL* ask_lossy = utf8 ? nullptr : &lossy;
  const int size = ::WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), nullptr, 0, nullptr, ask_lossy);
  if (size <= 0 || lossy) return std::string();
  std::string ansi(size_t(size), '\0');
  if (::WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), ansi.data(), size, nullptr, ask_lossy) !=
          size ||
      lossy) {
    return std::string();
  }
  return ansi;
}

// https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-getshortpathnamew
std::wstring ShortForm(const std::wstring& path) {
  const DWORD needed = ::GetShortPathNameW(path.c_str(), nullptr, 0);
  if (needed == 0) return std::wstring();
  std::wstring shorter(needed, L'\0');
  const DWORD length = ::GetShortPathNameW(path.c_str(), shorter.data(), needed);
  if (length == 0 || length >= needed) return std::wstring();
  shorter.resize(length);
  return shorter;
}

// Asked of the shell, never of an environment variable that anyone who
// starts the program can set. Empty when there is none.
std::wstring KnownFolder(const GUID& folder, DWORD flags) {
  const SystemLibrary shell("shell32.dll");
  const auto get = shell.ProcAs<GetKnownFolderPath>("SHGetKnownFolderPath");
  if (!get) return std::wstring();
  wchar_t* path = nullptr;
  const HRESULT result = get(folder, flags, nullptr, &path);
  // Freed whether the call succeeded or not.
  const std::unique_ptr<wchar_t, TaskMemoryFree> owner(path);
  if (FAILED(result) || !path) return std::wstring();
  return path;
}

}  // namespace

std::string LocalAppDataFolder() {
  const std::wstring wide = KnownFolder(kLocalAppData, kCreateFolder);
  const std::string ansi = ToAnsi(wide);
  return ansi.empty() ? ToAnsi(ShortForm(wide)) : ansi;
}

std::string PicturesFolder() { return Utf8FromWide(KnownFolder(kPictures, 0)); }

}  // namespace diascope
