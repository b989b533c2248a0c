#pragma once
// A mistake in what the author asked for (command line or show file), as
// against a picture or file that failed: the packer exits with its own status.
#include <stdexcept>

namespace diascope {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace diascope
