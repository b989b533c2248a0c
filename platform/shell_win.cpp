/*
 * Wraps the shell and process calls as plain functions that convert text on the way in and out and
 * keep no state between calls. Both file dialogs start from one shared structure and then add
 * their own flags. OpenFolder goes through OpenDocument, while OpenPageAt looks up the program for
 * .html files and hands it to StartProgram. Failure shows only in the return value: an empty list,
 * no path, or false.
 */
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "platform/shell_win.h"

#include <algorithm>
#include <iterator>

#include "platform/file_search_win.h"
#include "platform/file_url.h"
#include "platform/wide_text_win.h"

namespace diascope {

namespace {

// Enough for the 100 pictures a show takes, with long paths.
constexpr DWORD kOpenBufferSize = 256 * 1024;

// Owner of one process's handles.
struct ProcessHandles {
  // Zeroed, so the destructor closes nothing when no process was started. Closing the handles does
  // not end a running process.
  PROCESS_INFORMATION info{};
  ~ProcessHandles() {
    if (info.hThread) ::CloseHandle(info.hThread);
    if (info.hProcess) ::CloseHandle(info.hProcess);
  }
};

// The fields both file dialogs share.
OPENFILENAMEW FileDialog(HWND owner, const std::wstring& title, const std::wstring& filter,
                         std::vector<wchar_t>& buffer) {
  // The structure stores bare pointers into the arguments, so callers keep the strings and the
  // buffer in named variables until the dialog has returned.
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = DWORD(buffer.size());
  ofn.lpstrTitle = title.c_str();
  // OFN_EXPLORER makes a multiple selection come back separated by zeros, as AskOpenFiles expects;
  // the old dialog style separates names with spaces.
  ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  return ofn;
}

// The filter's pairs with their zeros, the closing one included.
std::wstring WideFilter(const char* filter) {
  // Stops at the first of two zeros in a row, which the filter must therefore contain. For
  // "A\0*.a\0\0" that is index 5, and adding 2 takes in all 7 characters; a conversion that
  // stopped at the first zero would keep only "A".
  size_t length = 0;
  while (filter[length] || filter[length + 1]) ++length;
  return ShownWide(std::string_view(filter, length + 2));
}

std::wstring Lower(std::wstring text) {
  ::CharLowerBuffW(text.data(), DWORD(text.size()));
  return text;
}

}  // namespace

std::vector<std::string> AskOpenFiles(HWND owner, const char* title, const char* filter, const std::string& folder,
                                      bool several) {
  // https://learn.microsoft.com/windows/win32/api/commdlg/nf-commdlg-getopenfilenamew
  std::vector<wchar_t> buffer(kOpenBufferSize, L'\0');
  const std::wstring wide_title = ShownWide(title);
  const std::wstring wide_filter = WideFilter(filter);
  const std::wstring start = ShownWide(folder);
  OPENFILENAMEW ofn = FileDialog(owner, wide_title, wide_filter, buffer);
  // Null leaves the choice of starting folder to the system.
  ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  ofn.Flags |= OFN_FILEMUSTEXIST;
  if (several) ofn.Flags |= OFN_ALLOWMULTISELECT;
  if (!::GetOpenFileNameW(&ofn)) return {};
  // Several files come as the folder, then each name, each ended by a zero;
  // one file as its whole path.
  std::vector<std::string> parts;
  // An empty string marks the end of the list. "C:\pics", "a.jpg", "b.jpg" becomes C:\pics\a.jpg
  // and C:\pics\b.jpg.
  for (const wchar_t* p = buffer.data(); *p; p += wcslen(p) + 1) parts.push_back(Utf8FromWide(p));
  if (parts.size() <= 1) return parts;
  std::string base = parts[0];
  // A drive's root, such as C:\, already ends in a backslash.
  if (!base.empty() && base.back() != '\\') base += '\\';
  std::vector<std::string> paths;
  for (size_t i = 1; i < parts.size(); ++i) paths.push_back(base + parts[i]);
  return paths;
}

std::optional<std::string> AskSaveFile(HWND owner, const char* title, const char* filter, const char* extension,
                                       const std::string& suggested_path) {
  // https://learn.microsoft.com/windows/win32/api/commdlg/nf-commdlg-getsavefilenamew
  std::vector<wchar_t> buffer(32768, L'\0');
  const std::wstring suggested = ShownWide(suggested_path);
  // The same buffer carries the suggestion in and the chosen path out. Copying at most one
  // character less than its size leaves a closing zero from the initial fill.
  suggested.copy(buffer.data(), std::min(suggested.size(), buffer.size() - 1));
  const std::wstring wide_title = ShownWide(title);
  const std::wstring wide_filter = WideFilter(filter);
  const std::wstring wide_extension = ShownWide(extension);
  OPENFILENAMEW ofn = FileDialog(owner, wide_title, wide_filter, buffer);
  ofn.lpstrDefExt = wide_extension.c_str();
  ofn.Flags |= OFN_OVERWRITEPROMPT;
  if (!::GetSaveFileNameW(&ofn)) return std::nullopt;
  return Utf8FromWide(buffer.data());
}

std::vector<std::string> DropPaths(HDROP drop) {
  // https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-dragqueryfilew
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // Without a buffer the call returns the length, not counting the closing zero. The string is
    // made one longer to receive that zero, then cut back.
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(size_t(length) + 1, L'\0');
    ::DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(length);
    paths.push_back(Utf8FromWide(path));
  }
  return paths;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(ShownWide(path).c_str());
  // The failure value has every bit set, so it would pass the directory test if it were not ruled
  // out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> FilesInFolder(const std::string& folder) {
  std::string base = folder;
  // An empty folder gets no separator, so the pattern stays a relative "*" instead of pointing at
  // the drive's root.
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  std::vector<std::wstring> names;
  WideFileSearch search(ShownWide(base + "*").c_str());
  for (bool more = search.Found(); more; more = search.Next()) {
    // This also drops the "." and ".." entries.
    if (!(search.Entry().dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(search.Entry().cFileName);
  }
  // Compared character by character, so Pic10.jpg comes before pic2.jpg. Lowercase copies serve
  // the comparison only; the returned names keep their case.
  std::sort(names.begin(), names.end(),
            [](const std::wstring& a, const std::wstring& b) { return Lower(a) < Lower(b); });
  std::vector<std::string> paths;
  for (const std::wstring& name : names) paths.push_back(base + Utf8FromWide(name));
  return paths;
}

bool StartProgram(const std::string& path, const std::string& argument) {
  // https://learn.microsoft.com/windows/win32/api/processthreadsapi/nf-processthreadsapi-createprocessw
  // The application name is the path itself; the command line only repeats it
  // quoted, as programs expect their own name first.
  std::wstring command = ShownWide("\"" + path + "\" " + argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  ProcessHandles process;
  // The program starts in its own folder: C:\apps\view.exe starts in C:\apps. A path without a
  // slash gives an empty folder, passed as null, so the program inherits the current directory.
  const size_t slash = path.find_last_of("\\/");
  const std::wstring folder = ShownWide(slash == std::string::npos ? std::string() : path.substr(0, slash));
  // CreateProcessW may write to the command line, hence the modifiable buffer. It returns without
  // waiting for the program to finish.
  return ::CreateProcessW(ShownWide(path).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &process.info) != 0;
}

bool OpenFolder(const std::string& folder) { return OpenDocument(folder); }

bool OpenDocument(const std::string& path) {
  // https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-shellexecuteexw
  const std::wstring wide_path = ShownWide(path);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // Makes the call complete its launch work before returning, so it does not depend on this thread
  // living on or handling messages.
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = wide_path.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ::ShellExecuteExW(&info) != 0;
}

// The fragment is appended after '#' as given, so it should be an id that needs no escaping.
bool OpenPageAt(const std::string& path, const std::string& fragment) {
  const std::wstring wide_path = ShownWide(path);
  // The browser would be started for a page that is not there.
  const DWORD attributes = ::GetFileAttributesW(wide_path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // A file opened as a file loses what follows '#', so the program that
  // opens pages is started with the page's address itself.
  // https://learn.microsoft.com/windows/win32/api/shlwapi/nf-shlwapi-assocquerystringw
  wchar_t browser[MAX_PATH * 4] = {};
  DWORD length = DWORD(std::size(browser));
  // ASSOCF_NOTRUNCATE turns a program path too long for the buffer into a failure; a shortened
  // path could name something else.
  if (FAILED(::AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, L".html", L"open", browser, &length))) {
    return false;
  }
  // Escaped, the address holds no space or quote to split it.
  return StartProgram(Utf8FromWide(browser), FileUrl(path) + "#" + fragment);
}

}  // namespace diascope
