#pragma once
// An in-memory registry that behaves like RegQueryValueEx and friends where
// the settings code depends on it: a too-small buffer fails without copying,
// a shorter value is copied and its own size reported.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace diascope {

struct FakeValue {
  uint32_t type = kRegBinary;
  std::vector<uint8_t> data;
};

class FakeRegistry : public Registry {
 public:
  using Key = std::map<std::string, FakeValue>;

  RegistryRead ReadValue(const std::string& key, const std::string& name, uint8_t* data,
                         uint32_t capacity) override {
    ++read_count;
    RegistryRead read;
    auto k = keys.find(key);
    if (k == keys.end()) return read;
    read.key_opened = true;
    auto v = k->second.find(name);
    if (v == k->second.end()) return read;
    read.type = v->second.type;
    read.size = uint32_t(v->second.data.size());
    if (v->second.data.size() > capacity) return read;  // ERROR_MORE_DATA
    std::copy(v->second.data.begin(), v->second.data.end(), data);
    read.succeeded = true;
    return read;
  }

  bool WriteBinary(const std::string& key, const std::string& name, const uint8_t* data,
                   uint32_t size) override {
    ++write_count;
    if (refuse_create && keys.find(key) == keys.end()) return false;
    keys[key][name] = FakeValue{kRegBinary, std::vector<uint8_t>(data, data + size)};
    return true;
  }

  void DeleteValue(const std::string& key, const std::string& name) override {
    auto k = keys.find(key);
    if (k != keys.end()) k->second.erase(name);
  }

  std::map<std::string, Key> keys;
  bool refuse_create = false;
  int read_count = 0;
  int write_count = 0;
};

}  // namespace diascope
