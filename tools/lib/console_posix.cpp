#include "tools/lib/console.h"

namespace diascope {

// The terminal's text is taken as UTF-8, as show files are.
std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void WriteText(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

}  // namespace diascope
