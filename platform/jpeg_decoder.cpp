#include "platform/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/area_shrink.h"
#include "platform/exception.h"
#include "platform/smooth_enlarge.h"

namespace diascope {
namespace {

// libjpeg's own working memory (the whole coefficient image of a progressive
// file lives here). Beyond it libjpeg asks for a backing store, which the library
// is built without, and fails with its own message. Any file gets this much; a
// picture whose data backs every pixel also gets what its coefficients need.
constexpr size_t kLibjpegMemoryAnyFile = size_t{256} * 1024 * 1024;
// A progressive file may repeat scans without end; each pass over the image costs
// time, so a small file could keep the animation thread busy for minutes. Larger
// pictures get fewer passes, down to a floor far above the few dozen scans real
// encoders write.
constexpr int kMaxScans = 500;
constexpr int kMinScanLimit = 100;
// Rows handed to libjpeg per read call.
constexpr int kRowBatch = 16;

// Everything that lives across a longjmp: plain C data only.
struct ErrorState {
  jpeg_error_mgr manager;  // first, so the library's pointer is ours
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int scan_limit;
  // The data ran out before an end marker (libjpeg then feeds itself one).
  bool data_ended;
  // The first warning after which pixels are made up, and where it came.
  int loss_code;  // 0: none
  char loss_message[JMSG_LENGTH_MAX];
  JDIMENSION loss_row;
  int loss_scan;
  // Asked at every progress call; false gives the decode up.
  const std::function<bool()>* keep_going;
  bool cancelled;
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

// Warnings after which part of the picture is made up (grey for missing data,
// blocks skipped after a bad code). The picture is still shown, as viewers do;
// the packer tells the author. The other warnings (stray bytes between markers,
// an unknown Adobe transform code, a bad ICC marker) leave every pixel intact.
bool LosesPixels(int code) {
  switch (code) {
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
  // Trace messages (level >= 0) are not shown anywhere.
  if (level >= 0) return;
  common->err->num_warnings++;
  ErrorState* error = reinterpret_cast<ErrorState*>(common->err);
  const int code = common->err->msg_code;
  if (code == JWRN_JPEG_EOF) error->data_ended = true;
  if (!LosesPixels(code) || error->loss_code != 0) return;
  const j_decompress_ptr info = reinterpret_cast<j_decompress_ptr>(common);
  error->loss_code = code;
  error->manager.format_message(common, error->loss_message);
  error->loss_row = info->input_iMCU_row * JDIMENSION(info->max_v_samp_factor) * DCTSIZE;
  error->loss_scan = info->input_scan_number;
}

// libjpeg calls this once per row batch read, and while it takes in the scans of
// a progressive file once per row of blocks.
void OnProgress(j_common_ptr common) {
  j_decompress_ptr info = reinterpret_cast<j_decompress_ptr>(common);
  ErrorState* error = reinterpret_cast<ErrorState*>(common->err);
  if (error->keep_going && !(*error->keep_going)()) {
    error->cancelled = true;
    Fail(common, "decode cancelled");
  }
  const int limit = error->scan_limit;
  if (info->input_scan_number > limit) {
    char message[64];
    std::snprintf(message, sizeof message, "Progressive JPEG image has more than %d scans", limit);
    Fail(common, message);
  }
}

int ScanLimit(int64_t pixels) {
  if (pixels <= 0) return kMaxScans;
  return int(std::clamp<int64_t>(kMaxScans * kPixelsAnyFileMayDeclare / pixels, kMinScanLimit, kMaxScans));
}

// Read after the header, when libjpeg has sized each component in blocks.
long MemoryLimit(const jpeg_decompress_struct& info, size_t file_size) {
  const int64_t pixels = int64_t{info.image_width} * info.image_height;
  if (uint64_t(pixels) / kMaxPixelsPerFileByte > file_size) return long(kLibjpegMemoryAnyFile);
  uint64_t coefficients = 0;
  for (int i = 0; i < info.num_components; ++i) {
    const jpeg_component_info& c = info.comp_info[i];
    // The coefficient controller rounds each component up to whole MCUs.
    const uint64_t columns = (uint64_t{c.width_in_blocks} + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor;
    const uint64_t rows = (uint64_t{c.height_in_blocks} + c.v_samp_factor - 1) / c.v_samp_factor * c.v_samp_factor;
    coefficients += columns * rows * sizeof(JBLOCK);
  }
  const uint64_t wanted = std::max<uint64_t>(kLibjpegMemoryAnyFile, coefficients + kLibjpegMemoryAnyFile / 4);
  // long is 32 bits on Windows; beyond it libjpeg refuses as it would at any cap.
  return long(std::min<uint64_t>(wanted, uint64_t(std::numeric_limits<long>::max())));
}

// The functions below call libjpeg under setjmp. They hold no C++ object with a
// destructor, so the jump back skips nothing; they report failure by returning
// false with the message in state->error.message, and the caller throws.

bool CreateAndReadHeader(DecoderState* state, const uint8_t* data, size_t size) {
  state->info.err = jpeg_std_error(&state->error.manager);
  state->error.manager.error_exit = OnError;
  state->error.manager.emit_message = OnMessage;
  state->error.message[0] = '\0';
  state->error.scan_limit = kMaxScans;
  if (setjmp(state->error.jump)) return false;
  jpeg_create_decompress(&state->info);
  state->created = true;
  state->info.mem->max_memory_to_use = long(kLibjpegMemoryAnyFile);
  state->progress.progress_monitor = OnProgress;
  state->info.progress = &state->progress;
  // jpeg_mem_src takes unsigned long, 32 bits on Windows.
  if constexpr (sizeof(size_t) > sizeof(unsigned long)) {
    if (size > static_cast<unsigned long>(-1)) Fail(reinterpret_cast<j_common_ptr>(&state->info), "JPEG file too large");
  }
  jpeg_mem_src(&state->info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&state->info, TRUE);
  state->info.mem->max_memory_to_use = MemoryLimit(state->info, size);
  state->error.scan_limit = ScanLimit(int64_t{state->info.image_width} * state->info.image_height);
  return true;
}

bool StartOutput(DecoderState* state, J_COLOR_SPACE out_space, int scale_denominator) {
  if (setjmp(state->error.jump)) return false;
  state->info.out_color_space = out_space;
  state->info.scale_num = 1;
  state->info.scale_denom = static_cast<unsigned int>(scale_denominator);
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
// is finished while it is still in the cache. With a sink, pixels holds one
// batch at a time and each row of it goes on to the sink.
bool ReadRows(DecoderState* state, uint32_t* pixels, RowFormat format,
              const std::function<void(const uint32_t*)>* sink = nullptr) {
  if (setjmp(state->error.jump)) return false;
  jpeg_decompress_struct* info = &state->info;
  const size_t width = info->output_width;
  JSAMPROW rows[kRowBatch];
  while (info->output_scanline < info->output_height) {
    const JDIMENSION first = info->output_scanline;
    JDIMENSION count = info->output_height - first;
    if (count > kRowBatch) count = kRowBatch;
    const size_t base = sink ? 0 : first;
    for (JDIMENSION i = 0; i < count; ++i) {
      rows[i] = reinterpret_cast<JSAMPROW>(pixels + (base + i) * width);
    }
    const JDIMENSION read = jpeg_read_scanlines(info, rows, count);
    uint32_t* done = pixels + base * width;
    if (format == RowFormat::kBgrx) {
      ClearPadding(done, size_t(read) * width);
    } else {
      CmykToRgb(done, size_t(read) * width, format == RowFormat::kInvertedCmyk);
    }
    if (sink) {
      for (JDIMENSION i = 0; i < read; ++i) (*sink)(done + size_t(i) * width);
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
    const std::string dimensions = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
      throw EPictureError("JPEG image too large: " + dimensions);
    }
    if (!DeclaredSizeIsBacked(width, height, size)) {
      throw EPictureError("JPEG image too large for its data: " + dimensions + " in " + std::to_string(size) +
                          " bytes");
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

  Image Decode(const DecodeControl& control) {
    const bool cmyk = IsCmyk(state_.info.jpeg_color_space);
    state_.error.keep_going = control.keep_going;
    const int denominator = JpegScaleDenominator(Info().width, Info().height, control.min_width, control.min_height);
    if (!StartOutput(&state_, cmyk ? JCS_CMYK : JCS_EXT_BGRX, denominator)) Throw();
    Image image;
    image.width = static_cast<int32_t>(state_.info.output_width);
    image.height = static_cast<int32_t>(state_.info.output_height);
    const RowFormat format = !cmyk                          ? RowFormat::kBgrx
                             : state_.info.saw_Adobe_marker ? RowFormat::kInvertedCmyk
                                                            : RowFormat::kCmyk;
    const bool resize = ResizesToDrawnSize(image.width, image.height, control);
    const int32_t shrunk_width = resize ? std::min(image.width, control.drawn_width) : image.width;
    const int32_t shrunk_height = resize ? std::min(image.height, control.drawn_height) : image.height;
    if (shrunk_width != image.width || shrunk_height != image.height) {
      // Rows go through the shrinker as they come: the decoded size is never held.
      AreaShrinker shrinker(image.width, image.height, shrunk_width, shrunk_height);
      std::vector<uint32_t> batch(size_t(image.width) * kRowBatch);
      const std::function<void(const uint32_t*)> sink = [&](const uint32_t* row) { shrinker.AddRow(row); };
      if (!ReadRows(&state_, batch.data(), format, &sink)) Throw();
      image = shrinker.Take();
    } else if (resize) {
      // Larger both ways: rows go through the enlarger as they come, so the
      // decoded size is never held beside the enlarged one.
      RowEnlarger enlarger(image.width, image.height, control.drawn_width, control.drawn_height,
                           control.keep_going);
      std::vector<uint32_t> batch(size_t(image.width) * kRowBatch);
      const std::function<void(const uint32_t*)> sink = [&](const uint32_t* row) { enlarger.AddRow(row); };
      if (!ReadRows(&state_, batch.data(), format, &sink)) Throw();
      return enlarger.Take();
    } else {
      // ReadHeader capped both sides and tied their product to the file size, and
      // the output is at most the header's size; memory the machine cannot give
      // throws std::bad_alloc.
      const size_t count = size_t(image.width) * size_t(image.height);
      image.pixels.resize(count);
      if (!ReadRows(&state_, image.pixels.data(), format)) Throw();
    }
    if (!ResizesToDrawnSize(image.width, image.height, control)) return image;
    return EnlargeImage(image, control.drawn_width, control.drawn_height, control.keep_going);
  }

  // Plain words for an author; empty when every pixel came from the file.
  std::string Damage() const {
    const ErrorState& e = state_.error;
    const bool scans = jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&state_.info));
    const std::string height = std::to_string(state_.info.image_height);
    const std::string row = std::to_string(std::min(e.loss_row, state_.info.image_height));
    if (e.loss_code == 0) {
      if (!e.data_ended) return "";
      if (scans) {
        return "the file ends after scan " + std::to_string(state_.info.input_scan_number) +
               " without its end marker; any later scans are missing";
      }
      return "the file ends without its end marker; every row was decoded";
    }
    if (e.data_ended && e.loss_code == JWRN_HIT_MARKER) {
      if (scans) return "the data ends inside scan " + std::to_string(e.loss_scan) + "; the rest shows coarse or grey";
      return "the data ends early; rows from about " + row + " of " + height + " show grey";
    }
    if (scans) return "damaged data in scan " + std::to_string(e.loss_scan) + " (" + e.loss_message + ")";
    return "damaged data from about row " + row + " of " + height + " (" + e.loss_message + ")";
  }

 private:
  [[noreturn]] void Throw() const {
    if (state_.error.cancelled) throw EDecodeCancelled();
    throw EPictureError(state_.error.message);
  }

  DecoderState state_;
};

}  // namespace

JpegInfo ReadJpegHeader(const uint8_t* data, size_t size) {
  Decompressor decompressor;
  decompressor.ReadHeader(data, size);
  return decompressor.Info();
}

Image DecodeJpeg(const uint8_t* data, size_t size, std::string* damage) {
  return DecodeJpeg(data, size, DecodeControl{}, damage);
}

Image DecodeJpeg(const uint8_t* data, size_t size, const DecodeControl& control, std::string* damage) {
  Decompressor decompressor;
  decompressor.ReadHeader(data, size);
  Image image = decompressor.Decode(control);
  if (damage) *damage = decompressor.Damage();
  return image;
}

}  // namespace diascope
