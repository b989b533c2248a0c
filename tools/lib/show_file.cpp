#include "tools/lib/show_file.h"

namespace diascope {

ConvertOptions ConvertOverrides::Over(ConvertOptions base) const {
  if (fit) {
    base.fit_width = fit->first;
    base.fit_height = fit->second;
  }
  if (format) base.format = *format;
  if (quality) base.jpeg_quality = *quality;
  return base;
}

}  // namespace diascope
