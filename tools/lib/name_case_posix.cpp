/*
 * Upper-cases UTF-8 by decoding, mapping and encoding one character at a time. The C functions
 * that do this follow the thread's locale, so a scope object switches it for the length of the
 * call and puts it back, also when an exception leaves.
 */
#include <climits>
#include <clocale>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <stdexcept>

#include "tools/lib/name_case.h"

namespace diascope {
namespace {

// This thread in C.UTF-8, whose letters follow Unicode's mappings alone,
// until the owner goes.
class Utf8Locale {
 public:
  Utf8Locale() : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0))) {
    // Thrown before the switch, so there is nothing to put back.
    if (!locale_) throw std::runtime_error("the C.UTF-8 locale is missing, which upper-cases names");
    previous_ = ::uselocale(locale_);
  }
  ~Utf8Locale() {
    ::uselocale(previous_);
    ::freelocale(locale_);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t locale_;
  locale_t previous_ = locale_t(0);
};

}  // namespace

std::string UpperCasedName(const std::string& utf8) {
  const Utf8Locale scope;
  std::string upper;
  std::mbstate_t in{}, out{};
  char bytes[MB_LEN_MAX];
  for (size_t at = 0; at < utf8.size();) {
    wchar_t character = 0;
    const size_t length = std::mbrtowc(&character, utf8.data() + at, utf8.size() - at, &in);
    // Zero is a null character; the error results for bad or cut sequences are huge size_t values,
    // which the second test catches.
    if (length == 0 || length > utf8.size() - at) throw std::runtime_error("a name that is not UTF-8");
    const size_t written = std::wcrtomb(bytes, wchar_t(std::towupper(wint_t(character))), &out);
    if (written == size_t(-1)) throw std::runtime_error("a name that is not UTF-8");
    upper.append(bytes, written);
    at += length;
  }
  return upper;
}

}  // namespace diascope
