#pragma once
// What a decoder's own text means to an author, as a sentence.
#include <stdexcept>
#include <string>

#include "platform/exception.h"

namespace diascope {

// The bytes are of no kind this build reads at all; the text says so whole.
class UnknownPictureKind : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `format` names the kind of file ("JPEG", "PNG"); `library_text` is what the
// decoder said. A text the table does not know is kept, after a sentence
// saying which data could not be read.
std::string PictureProblem(const std::string& format, const std::string& library_text);

// Runs `work`, turning the decoders' and codecs' failures into one sentence
// naming the kind of file; a cancel and an unknown kind pass as they are.
template <typename Work>
auto Named(const std::string& format, Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const EDecodeCancelled&) {
    throw;
  } catch (const UnknownPictureKind&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(PictureProblem(format, e.what()));
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error(PictureProblem(format, e.what()));
  }
}

}  // namespace diascope
