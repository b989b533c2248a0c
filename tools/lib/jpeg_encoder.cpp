#include "tools/lib/jpeg_encoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

namespace diascope {
namespace {

// Everything that lives across a longjmp: plain C data only.
struct EncoderState {
  jpeg_compress_struct info;
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  unsigned char* out;
  unsigned long out_size;
  bool created;
};

void OnError(j_common_ptr common) {
  EncoderState* state = static_cast<EncoderState*>(common->client_data);
  state->manager.format_message(common, state->message);
  std::longjmp(state->jump, 1);
}

// Calls libjpeg under setjmp and holds no C++ object across it. The memory
// destination's buffer is left in state->out for the caller to free.
bool Encode(EncoderState* state, const Image& image, int quality) {
  if (setjmp(state->jump)) return false;
  jpeg_create_compress(&state->info);
  state->created = true;
  jpeg_mem_dest(&state->info, &state->out, &state->out_size);
  state->info.image_width = JDIMENSION(image.width);
  state->info.image_height = JDIMENSION(image.height);
  // 0x00RRGGBB words are B, G, R, X bytes in memory on every target we build.
  state->info.input_components = 4;
  state->info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&state->info);
  jpeg_set_quality(&state->info, quality, TRUE);
  state->info.optimize_coding = TRUE;
  if (quality >= 90) {
    for (int i = 0; i < state->info.num_components; ++i) {
      state->info.comp_info[i].h_samp_factor = 1;
      state->info.comp_info[i].v_samp_factor = 1;
    }
  }
  jpeg_start_compress(&state->info, TRUE);
  while (state->info.next_scanline < state->info.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        const_cast<uint32_t*>(image.pixels.data() + size_t(state->info.next_scanline) * size_t(image.width)));
    jpeg_write_scanlines(&state->info, &row, 1);
  }
  jpeg_finish_compress(&state->info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const Image& image, int quality) {
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * size_t(image.height)) {
    throw std::runtime_error("no pixels to encode");
  }
  EncoderState state{};
  state.info.err = jpeg_std_error(&state.manager);
  state.manager.error_exit = OnError;
  state.info.client_data = &state;
  const bool done = Encode(&state, image, quality);
  if (state.created) jpeg_destroy_compress(&state.info);
  std::vector<uint8_t> bytes;
  if (done) bytes.assign(state.out, state.out + state.out_size);
  std::free(state.out);
  if (!done) throw std::runtime_error(std::string("the JPEG encoder failed: ") + state.message);
  return bytes;
}

}  // namespace diascope
