#pragma once
// What a decoder's own text means to an author, as a sentence.
#include <string>

namespace diascope {

// `format` names the kind of file ("JPEG", "PNG"); `library_text` is what the
// decoder said. A text the table does not know is kept, after a sentence
// saying which data could not be read.
std::string PictureProblem(const std::string& format, const std::string& library_text);

}  // namespace diascope
