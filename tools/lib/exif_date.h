#pragma once
// The day a photo was taken, for its caption: the day of its EXIF
// DateTimeOriginal, read where the picture's other EXIF facts are read. The
// date is the camera's local one; the sub-second and time-zone tags beside it
// do not change the day.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "payload/slide_captions_block.h"

namespace diascope {

// nullopt when the file has no such tag, or one that is not a real date
// (cameras write "0000:00:00 00:00:00" when their clock was never set).
std::optional<CaptionDate> ExifDayTaken(const uint8_t* data, size_t size);

// The day as the author's side writes it, the same anywhere: "2024-05-12".
std::string IsoDayText(const CaptionDate& date);

}  // namespace diascope
