/*
 * Declares a registry backend that holds no key or other state between calls, so an object needs
 * no setup and leaves nothing to close.
 */
#pragma once
// The settings registry interface over HKEY_CURRENT_USER.
#include "platform/registry.h"

namespace diascope {

class WindowsRegistry : public Registry {
 public:
  RegistryRead ReadValue(const std::string& key, const std::string& name, uint8_t* data,
                         uint32_t capacity) override;
  bool WriteBinary(const std::string& key, const std::string& name, const uint8_t* data,
                   uint32_t size) override;
  void DeleteValue(const std::string& key, const std::string& name) override;
};

}  // namespace diascope
