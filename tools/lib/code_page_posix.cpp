/*
 * Converts between UTF-8 and a code page through iconv. Each conversion opens its own Converter,
 * whose constructor does not throw, so Usable() has to be asked before Convert(). Convert() moves
 * the caller's pointer and count along, and what is left over tells where the input failed:
 * encoding then gives up, decoding goes on past the byte.
 */
#include <iconv.h>

#include <cerrno>
#include <memory>

#include "tools/lib/code_page.h"

namespace diascope {
namespace code_page_side {
namespace {

class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : handle_(::iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (Usable()) ::iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Usable() const { return handle_ != iconv_t(-1); }

  // Converts what it can; stops at the first byte it cannot, leaving `in` there.
  std::string Convert(const char*& in, size_t& left) {
    std::string out;
    char buffer[256];
    while (left > 0) {
      char* next = buffer;
      size_t room = sizeof buffer;
      const size_t done = ::iconv(handle_, const_cast<char**>(&in), &left, &next, &room);
      out.append(buffer, size_t(next - buffer));
      // A full buffer (E2BIG) only calls for another round; an invalid or incomplete sequence ends
      // the loop.
      if (done == size_t(-1) && errno != E2BIG) break;
    }
    // Code page 1258 holds back a letter for the accent that may follow it.
    char* next = buffer;
    // A null input also returns the descriptor to its initial state, so DecodeToUtf8 can call
    // again after a bad byte.
    size_t room = sizeof buffer;
    ::iconv(handle_, nullptr, nullptr, &next, &room);
    out.append(buffer, size_t(next - buffer));
    return out;
  }

 private:
  iconv_t handle_;
};

std::string Name(int code_page) { return "CP" + std::to_string(code_page); }

}  // namespace

std::optional<std::string> EncodeCharacter(const std::string& character, int code_page) {
  Converter converter(Name(code_page), "UTF-8");
  if (!converter.Usable()) return std::nullopt;
  const char* in = character.data();
  size_t left = character.size();
  std::string out = converter.Convert(in, left);
  if (left != 0 || out.empty()) return std::nullopt;
  return out;
}

std::string DecodeToUtf8(const std::string& stored, int code_page) {
  Converter converter("UTF-8", Name(code_page));
  // Where iconv does not know the code page, the stored bytes come back unconverted.
  if (!converter.Usable()) return stored;
  const char* in = stored.data();
  size_t left = stored.size();
  std::string out;
  while (left > 0) {
    out += converter.Convert(in, left);
    if (left > 0) {
      // Stepping over one byte keeps the loop moving: an undefined byte between "a" and "b" gives
      // "a?b".
      out += '?';
      ++in;
      --left;
    }
  }
  return out;
}

}  // namespace code_page_side
}  // namespace diascope
