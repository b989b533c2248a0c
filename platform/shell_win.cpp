#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include "platform/shell_win.h"

#include <algorithm>

#include "platform/file_search_win.h"

namespace diascope {

namespace {

// Enough for the 100 pictures a show takes, with long paths.
constexpr DWORD kOpenBufferSize = 256 * 1024;

// Owner of one process's handles.
struct ProcessHandles {
  PROCESS_INFORMATION info{};
  ~ProcessHandles() {
    if (info.hThread) ::CloseHandle(info.hThread);
    if (info.hProcess) ::CloseHandle(info.hProcess);
  }
};

// The fields both file dialogs share.
OPENFILENAMEA FileDialog(HWND owner, const char* title, const char* filter, std::vector<char>& buffer) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = DWORD(buffer.size());
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  return ofn;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(::tolower(c)); });
  return text;
}

}  // namespace

std::vector<std::string> AskOpenFiles(HWND owner, const char* title, const char* filter, const std::string& folder,
                                      bool several) {
  // https://learn.microsoft.com/windows/win32/api/commdlg/nf-commdlg-getopenfilenamea
  std::vector<char> buffer(kOpenBufferSize, '\0');
  OPENFILENAMEA ofn = FileDialog(owner, title, filter, buffer);
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.Flags |= OFN_FILEMUSTEXIST;
  if (several) ofn.Flags |= OFN_ALLOWMULTISELECT;
  if (!::GetOpenFileNameA(&ofn)) return {};
  // Several files come as the folder, then each name, each ended by a zero;
  // one file as its whole path.
  std::vector<std::string> parts;
  for (const char* p = buffer.data(); *p; p += strlen(p) + 1) parts.emplace_back(p);
  if (parts.size() <= 1) return parts;
  std::string base = parts[0];
  if (!base.empty() && base.back() != '\\') base += '\\';
  std::vector<std::string> paths;
  for (size_t i = 1; i < parts.size(); ++i) paths.push_back(base + parts[i]);
  return paths;
}

std::optional<std::string> AskSaveFile(HWND owner, const char* title, const char* filter, const char* extension,
                                       const std::string& suggested_path) {
  // https://learn.microsoft.com/windows/win32/api/commdlg/nf-commdlg-getsavefilenamea
  std::vector<char> buffer(32768, '\0');
  suggested_path.copy(buffer.data(), std::min(suggested_path.size(), buffer.size() - 1));
  OPENFILENAMEA ofn = FileDialog(owner, title, filter, buffer);
  ofn.lpstrDefExt = extension;
  ofn.Flags |= OFN_OVERWRITEPROMPT;
  if (!::GetSaveFileNameA(&ofn)) return std::nullopt;
  return std::string(buffer.data());
}

void AcceptDroppedFiles(HWND window) { ::DragAcceptFiles(window, TRUE); }

std::vector<std::string> DroppedPaths(WPARAM drop) {
  // https://learn.microsoft.com/windows/win32/shell/wm-dropfiles
  HDROP handle = reinterpret_cast<HDROP>(drop);
  std::vector<std::string> paths;
  const UINT count = ::DragQueryFileA(handle, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileA(handle, i, nullptr, 0);
    std::string path(size_t(length) + 1, '\0');
    ::DragQueryFileA(handle, i, path.data(), length + 1);
    path.resize(length);
    paths.push_back(path);
  }
  ::DragFinish(handle);
  return paths;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> FilesInFolder(const std::string& folder) {
  std::string base = folder;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  std::vector<std::string> names;
  FileSearch search((base + "*").c_str());
  for (bool more = search.Found(); more; more = search.Next()) {
    if (!(search.Entry().dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(search.Entry().cFileName);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  for (std::string& name : names) name = base + name;
  return names;
}

bool StartProgram(const std::string& path, const std::string& argument) {
  // https://learn.microsoft.com/windows/win32/api/processthreadsapi/nf-processthreadsapi-createprocessa
  // The application name is the path itself; the command line only repeats it
  // quoted, as programs expect their own name first.
  std::string command = "\"" + path + "\" " + argument;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  ProcessHandles process;
  std::string folder = path.substr(0, path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/"));
  return ::CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &process.info) != 0;
}

bool OpenFolder(const std::string& folder) {
  // https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-shellexecuteexa
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = "open";
  info.lpFile = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ::ShellExecuteExA(&info) != 0;
}

}  // namespace diascope
