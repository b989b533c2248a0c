// Any name typed into the installer, and any Windows directory: a name the
// rules accept becomes exactly one file in exactly that directory, read in a
// single-byte and in a double-byte code page; a refused one always says why.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "setup/saver_name.h"

namespace {

diascope::LeadBytes JapaneseLeadBytes() {
  diascope::LeadBytes lead;
  for (int b = 0x81; b <= 0x9F; ++b) lead.set(size_t(b));
  for (int b = 0xE0; b <= 0xFC; ++b) lead.set(size_t(b));
  return lead;
}

std::string Upper(const std::string& name) {
  std::string upper;
  for (char c : name) upper += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  return upper;
}

void CheckAccepted(const std::string& name, const diascope::LeadBytes& lead) {
  if (name.empty() || name.size() > diascope::kMaxSaverNameLength) std::abort();
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t c = uint8_t(name[i]);
    if (lead[c]) {
      // A whole character: its second byte is part of it, never the "." of ".scr".
      if (++i == name.size()) std::abort();
      continue;
    }
    // No path separators or reserved characters reach the file system.
    if (c == '\\' || c == '/' || c == ':' || c < 32) std::abort();
  }
  const std::string upper = Upper(name);
  if (upper == "NUL" || upper == "CON" || upper == "PRN" || upper == "AUX") std::abort();
  if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
      upper[3] >= '1' && upper[3] <= '9') {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  // Up to the first NUL the directory, the rest the typed name.
  const std::string all(reinterpret_cast<const char*>(input), size);
  const size_t split = all.find('\0');
  const std::string directory = split == std::string::npos ? "C:\\WINDOWS" : all.substr(0, split);
  const std::string typed = split == std::string::npos ? all : all.substr(split + 1);
  if (directory.empty()) return 0;  // the installer stops with its own message first

  const std::string name = diascope::TrimSaverName(typed);
  if (!name.empty() && (uint8_t(name.front()) <= 32 || uint8_t(name.back()) <= 32)) std::abort();
  if (diascope::TrimSaverName(name) != name) std::abort();

  bool accepted_somewhere = false;
  for (const diascope::LeadBytes& lead : {diascope::LeadBytes(), JapaneseLeadBytes()}) {
    std::string message;
    const bool refused = diascope::ValidateSaverName(name, message, lead);
    if (refused == message.empty()) std::abort();
    if (refused) continue;
    CheckAccepted(name, lead);
    accepted_somewhere = true;
  }
  if (!accepted_somewhere) return 0;
  const std::string path = diascope::JoinSaverPath(directory, name);
  const std::string tail = "\\" + name + ".scr";
  if (path.size() < tail.size() || path.compare(path.size() - tail.size(), tail.size(), tail) != 0) std::abort();
  const std::string head = path.substr(0, path.size() - tail.size());
  // The directory as given, without a doubled separator.
  if (head + "\\" != directory && head != directory) std::abort();
  return 0;
}
