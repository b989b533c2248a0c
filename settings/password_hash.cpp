/*
 * Trims a password and folds its bytes into a 32-bit digest, 32 shift-and-xor rounds for each.
 */
#include "settings/password_hash.h"

namespace diascope {

namespace {
// Changing either constant can stop stored digests from matching their passwords.
constexpr uint32_t kPolynomial = 0xB23A75D9;
constexpr uint32_t kNonZeroStandIn = 0x712F5B03;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

uint32_t HashPassword(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  if (first == last) return 0;

  uint32_t h = 0;
  for (size_t i = first; i < last; ++i) {
    // The cast keeps codes above 127 positive where char is signed.
    h += static_cast<unsigned char>(text[i]);
    for (int round = 0; round < 32; ++round) {
      h = (h & 1) ? (h >> 1) ^ kPolynomial : h >> 1;
    }
  }
  return h == 0 ? kNonZeroStandIn : h;
}

}  // namespace diascope
