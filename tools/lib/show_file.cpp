/*
 * Layers conversion overrides over a base and compares two show files field by field.
 */
#include "tools/lib/show_file.h"

namespace diascope {

// Works on its own copy of base, and an unset override leaves the base's value: with just quality
// set, fit and format pass through.
ConvertOptions ConvertOverrides::Over(ConvertOptions base) const {
  if (fit) {
    base.fit_width = fit->first;
    base.fit_height = fit->second;
  }
  if (format) base.format = *format;
  if (quality) base.jpeg_quality = *quality;
  return base;
}

// A field added to ShowFile needs a term here, or shows differing in it alone compare equal.
bool ShowFile::operator==(const ShowFile& o) const {
  return output == o.output && player == o.player && name == o.name && title == o.title && url == o.url &&
         web_jump_key == o.web_jump_key && effect == o.effect && scaling == o.scaling && order == o.order &&
         transition == o.transition && sustain == o.sustain && code_page == o.code_page &&
         allow_extra == o.allow_extra && placement == o.placement && monitors == o.monitors && motion == o.motion &&
         random_order == o.random_order && pairs == o.pairs && caption == o.caption &&
         caption_corner == o.caption_corner && clock == o.clock && clock_monitors == o.clock_monitors &&
         convert == o.convert && slides == o.slides && msi == o.msi;
}

}  // namespace diascope
