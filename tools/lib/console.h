#pragma once
// The packer's command line and messages in UTF-8, whatever the system hands
// a program or shows: the Windows side takes its arguments from the wide
// command line and writes wide text to a console, UTF-8 anywhere else.
#include <cstdio>
#include <string>
#include <vector>

namespace diascope {

// The program's arguments, argv[0] first. `argc` and `argv` are what main()
// was given (none for a windowed program's entry); the Windows side asks the
// system for them anew.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Writes `text` to `stream` (stdout or stderr) for the reader to see.
void WriteText(std::FILE* stream, const std::string& text);

#ifdef __MINGW_PRINTF_FORMAT
__attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)))
#else
__attribute__((format(printf, 2, 3)))
#endif
void Print(std::FILE* stream, const char* format, ...);

}  // namespace diascope
