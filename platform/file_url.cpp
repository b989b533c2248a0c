/*
 * Turns a path into a file URL in one pass, byte by byte, without checking it.
 */
#include "platform/file_url.h"

namespace diascope {

std::string FileUrl(const std::string& windows_path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file:///";
  for (const char c : windows_path) {
    // Where char is signed, 0xC3 would be negative and index outside kHex; unsigned, it gives %C3.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/') {
      url += '/';
    } else if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
               c == '-' || c == '.' || c == '_' || c == '~' || c == ':') {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  return url;
}

}  // namespace diascope
