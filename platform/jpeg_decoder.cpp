#include "platform/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/exception.h"

namespace diascope {
namespace {

// libjpeg's own working memory (the whole coefficient image of a progressive
// file lives here). Beyond this it asks for a backing store, which the library is
// built without, and fails with its own message.
constexpr long kMaxLibjpegMemory = 256L * 1024 * 1024;
// A progressive file may repeat scans without end; each pass over the image costs
// time, so a small file could keep the animation thread busy for minutes.
constexpr int kMaxScans = 500;
// Rows handed to libjpeg per read call.
constexpr int kRowBatch = 16;

// Everything that lives across a longjmp: plain C data only.
struct ErrorState {
  jpeg_error_mgr manager;  // first, so the library's pointer is ours
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct DecoderState {
  jpeg_decompress_struct info;
  ErrorState error;
  jpeg_progress_mgr progress;
  bool created;
};

[[noreturn]] void Fail(j_common_ptr common, const char* own_message) {
  ErrorState* error = reinterpret_cast<ErrorState*>(common->err);
  if (own_message) {
    std::snprintf(error->message, sizeof error->message, "%s", own_message);
  } else {
    error->manager.format_message(common, error->message);
  }
  std::longjmp(error->jump, 1);
}

void OnError(j_common_ptr common) { Fail(common, nullptr); }

// Warnings whose picture would be partly invented (grey padding for missing data,
// blocks skipped after a bad code) refuse the file, so a damaged slide shows its
// message instead of a half-grey picture. The rest (stray bytes between markers,
// an unknown Adobe transform code, a bad ICC marker) leave every pixel intact.
bool LosesPixels(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
      return true;
    default:
      return false;
  }
}

void OnMessage(j_common_ptr common, int level) {
  if (level < 0) {
    common->err->num_warnings++;
    if (LosesPixels(common->err->msg_code)) Fail(common, nullptr);
  }
  // Trace messages (level >= 0) are not shown anywhere.
}

void OnProgress(j_common_ptr common) {
  j_decompress_ptr info = reinterpret_cast<j_decompress_ptr>(common);
  if (info->input_scan_number > kMaxScans) {
    char message[64];
    std::snprintf(message, sizeof message, "Progressive JPEG image has more than %d scans", kMaxScans);
    Fail(common, message);
  }
}

// The functions below call libjpeg under setjmp. They hold no C++ object with a
// destructor, so the jump back skips nothing; they report failure by returning
// false with the message in state->error.message, and the caller throws.

bool CreateAndReadHeader(DecoderState* state, const uint8_t* data, size_t size) {
  state->info.err = jpeg_std_error(&state->error.manager);
  state->error.manager.error_exit = OnError;
  state->error.manager.emit_message = OnMessage;
  state->error.message[0] = '\0';
  if (setjmp(state->error.jump)) return false;
  jpeg_create_decompress(&state->info);
  state->created = true;
  state->info.mem->max_memory_to_use = kMaxLibjpegMemory;
  state->progress.progress_monitor = OnProgress;
  state->info.progress = &state->progress;
  // jpeg_mem_src takes unsigned long, 32 bits on Windows.
  if constexpr (sizeof(size_t) > sizeof(unsigned long)) {
    if (size > static_cast<unsigned long>(-1)) Fail(reinterpret_cast<j_common_ptr>(&state->info), "JPEG file too large");
  }
  jpeg_mem_src(&state->info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&state->info, TRUE);
  return true;
}

bool StartOutput(DecoderState* state, J_COLOR_SPACE out_space) {
  if (setjmp(state->error.jump)) return false;
  state->info.out_color_space = out_space;
  jpeg_start_decompress(&state->info);
  return true;
}

// C, M, Y, K bytes in place to 0x00RRGGBB. Files with an Adobe marker store the
// inks inverted (255 = no ink), as nearly all CMYK JPEGs do.
void CmykToRgb(uint32_t* pixels, size_t count, bool inverted) {
  uint8_t* bytes = reinterpret_cast<uint8_t*>(pixels);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes + i * 4;
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    const uint32_t r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
    pixels[i] = (r << 16) | (g << 8) | b;
  }
}

// The SIMD colour converters write 0xFF into the fourth byte, the plain ones
// leave it alone; callers get 0 either way.
void ClearPadding(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) pixels[i] &= 0x00FFFFFFu;
}

enum class RowFormat { kBgrx, kCmyk, kInvertedCmyk };

// Writes output_height rows of 0x00RRGGBB pixels, top-down, into pixels. Each batch
// is finished while it is still in the cache.
bool ReadRows(DecoderState* state, uint32_t* pixels, RowFormat format) {
  if (setjmp(state->error.jump)) return false;
  jpeg_decompress_struct* info = &state->info;
  const size_t width = info->output_width;
  JSAMPROW rows[kRowBatch];
  while (info->output_scanline < info->output_height) {
    const JDIMENSION first = info->output_scanline;
    JDIMENSION count = info->output_height - first;
    if (count > kRowBatch) count = kRowBatch;
    for (JDIMENSION i = 0; i < count; ++i) {
      rows[i] = reinterpret_cast<JSAMPROW>(pixels + (size_t(first) + i) * width);
    }
    const JDIMENSION read = jpeg_read_scanlines(info, rows, count);
    uint32_t* done = pixels + size_t(first) * width;
    if (format == RowFormat::kBgrx) {
      ClearPadding(done, size_t(read) * width);
    } else {
      CmykToRgb(done, size_t(read) * width, format == RowFormat::kInvertedCmyk);
    }
  }
  return true;
}

bool IsCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Sole owner of one decompressor; its destructor is the one place it is destroyed,
// on success and after every failure.
class Decompressor {
 public:
  Decompressor() : state_() {}
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() {
    if (state_.created) jpeg_destroy_decompress(&state_.info);
  }

  void ReadHeader(const uint8_t* data, size_t size) {
    if (!CreateAndReadHeader(&state_, data, size)) Throw();
    const int64_t width = state_.info.image_width, height = state_.info.image_height;
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
      throw EPictureError("JPEG image too large: " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels");
    }
  }

  JpegInfo Info() const {
    JpegInfo result;
    result.width = static_cast<int32_t>(state_.info.image_width);
    result.height = static_cast<int32_t>(state_.info.image_height);
    result.components = state_.info.num_components;
    result.progressive = state_.info.progressive_mode != 0;
    return result;
  }

  Image Decode() {
    const bool cmyk = IsCmyk(state_.info.jpeg_color_space);
    if (!StartOutput(&state_, cmyk ? JCS_CMYK : JCS_EXT_BGRX)) Throw();
    Image image;
    image.width = static_cast<int32_t>(state_.info.output_width);
    image.height = static_cast<int32_t>(state_.info.output_height);
    // Both sides were checked against the picture caps in ReadHeader, and the
    // output size of an unscaled decode equals the header's.
    const size_t count = size_t(image.width) * size_t(image.height);
    image.pixels.resize(count);
    const RowFormat format = !cmyk                          ? RowFormat::kBgrx
                             : state_.info.saw_Adobe_marker ? RowFormat::kInvertedCmyk
                                                            : RowFormat::kCmyk;
    if (!ReadRows(&state_, image.pixels.data(), format)) Throw();
    return image;
  }

 private:
  [[noreturn]] void Throw() const { throw EPictureError(state_.error.message); }

  DecoderState state_;
};

}  // namespace

JpegInfo ReadJpegHeader(const uint8_t* data, size_t size) {
  Decompressor decompressor;
  decompressor.ReadHeader(data, size);
  return decompressor.Info();
}

Image DecodeJpeg(const uint8_t* data, size_t size) {
  Decompressor decompressor;
  decompressor.ReadHeader(data, size);
  return decompressor.Decode();
}

}  // namespace diascope
