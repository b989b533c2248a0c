#pragma once
// Whether a file is a picture this build reads, known from its first bytes
// alone, so that every input is judged before the first is converted.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace diascope {

// The bytes a file's kind is judged by: enough for every reader's signature,
// an SVG's opening tag after an XML prologue included.
constexpr size_t kPictureHeadBytes = 64 * 1024;

// Why a file is refused when ReadsPictureKind is false: the kinds this build
// reads, named.
extern const char kNotAPicture[];

// True when a reader of this build takes a file that starts with `head`
// (its first kPictureHeadBytes, or the whole of a shorter file).
bool ReadsPictureKind(const std::vector<uint8_t>& head);

}  // namespace diascope
