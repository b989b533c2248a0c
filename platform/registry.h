#pragma once
// The per-user registry as the settings code needs it. Every call opens the
// key, does its one thing and closes the key again.
#include <cstdint>
#include <string>

namespace diascope {

constexpr uint32_t kRegBinary = 3;  // REG_BINARY
constexpr uint32_t kRegSz = 1;      // REG_SZ

struct RegistryRead {
  bool key_opened = false;  // the key exists and opened; nothing else holds if not
  bool succeeded = false;   // the value read returned 0 (ERROR_SUCCESS)
  uint32_t type = 0;        // as reported by the read
  uint32_t size = 0;        // as reported by the read (the needed size when too big)
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens `key` below the current user's root without creating it and reads
  // `name` into `data` (at most `capacity` bytes), as RegQueryValueEx does:
  // a value larger than `capacity` fails and leaves `data` unspecified.
  virtual RegistryRead ReadValue(const std::string& key, const std::string& name,
                                 uint8_t* data, uint32_t capacity) = 0;
  // Opens or creates `key` and writes a REG_BINARY value. False when the key
  // could not be opened or created; the write's own result is not examined.
  virtual bool WriteBinary(const std::string& key, const std::string& name,
                           const uint8_t* data, uint32_t size) = 0;
  // Removes one value when the key exists.
  virtual void DeleteValue(const std::string& key, const std::string& name) = 0;
};

}  // namespace diascope
