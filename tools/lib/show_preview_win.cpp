/*
 * Answers for the Windows build, where no preview is drawn: the query says no and the writer
 * always throws.
 */
#include <stdexcept>

#include "tools/lib/show_preview.h"

namespace diascope {

bool PreviewAvailable() { return false; }

std::vector<std::string> WriteShowPreview(const std::string&, const std::string&, const PreviewOptions&,
                                          const PreviewProgress&) {
  throw std::runtime_error("previews need the native build of diascope-pack");
}

}  // namespace diascope
