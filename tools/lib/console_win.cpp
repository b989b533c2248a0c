#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/exception.h"
#include "platform/wide_text_win.h"
#include "tools/lib/console.h"

namespace diascope {
namespace {

struct LocalFreer {
  void operator()(wchar_t** list) const { ::LocalFree(list); }
};

}  // namespace

// The narrow argv holds the system's ANSI code page, where a name it lacks
// is already '?'.
// https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-commandlinetoargvw
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  std::unique_ptr<wchar_t*[], LocalFreer> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  return arguments;
}

// A console shows wide text whatever its code page; a file or a pipe gets
// UTF-8, as the show files are.
// https://learn.microsoft.com/windows/console/writeconsole
void WriteText(std::FILE* stream, const std::string& text) {
  HANDLE console = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  std::wstring wide;
  try {
    if ((stream == stdout || stream == stderr) && ::GetConsoleMode(console, &mode)) wide = WideFromUtf8(text);
  } catch (const Exception&) {
    // Bytes that are not UTF-8 are shown as they are rather than lost.
  }
  if (wide.empty()) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  std::fflush(stream);
  for (size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    if (!::WriteConsoleW(console, wide.data() + done, DWORD(wide.size() - done), &written, nullptr) || written == 0) {
      return;
    }
    done += written;
  }
}

}  // namespace diascope
