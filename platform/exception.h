#pragma once
// The error types that carry a message text up to the one place that shows it.
#include <stdexcept>
#include <string>

namespace diascope {

// Base of every error that start-up shows in its "Error" box.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// The payload reader's failures ("Can't Open ", "Corrupt BLOB File: ", ...).
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// A picture decoder refused its data; the message is the decoder's own.
class EPictureError : public Exception {
 public:
  using Exception::Exception;
};

// A decode given up because its caller asked to stop; the data may be fine.
class EDecodeCancelled : public Exception {
 public:
  EDecodeCancelled() : Exception("decode cancelled") {}
};

}  // namespace diascope
