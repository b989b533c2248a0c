/*
 * Formats a message of any length in full before handing it to WriteText.
 */
#include "tools/lib/console.h"

#include <cstdarg>

namespace diascope {

void Print(std::FILE* stream, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // Measuring uses up `args`, so the second pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  WriteText(stream, text);
}

}  // namespace diascope
