/*
 * Reads the first frame of a picture held in memory through the Windows Imaging Component. Both
 * public functions enter a COM apartment, build a SystemCodecFile over the bytes and ask it for
 * the size or the pixels. Its constructor goes from factory to stream to decoder to frame and
 * checks the size, so an object that exists has a usable frame. Failed COM calls go through Check
 * to Fail, which turns the error code into a std::runtime_error.
 */
#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/com_apartment_win.h"
#include "tools/lib/wic_picture.h"

namespace diascope {
namespace {

// One reference to a COM object, released once.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (p_) p_->Release();
  }
  // A copy would release the same reference twice.
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  // For a COM call to fill, once and while empty: a second fill would overwrite the pointer
  // without releasing it.
  T** out() { return &p_; }

 private:
  T* p_ = nullptr;
};

[[noreturn]] void Fail(const char* step, HRESULT result) {
  // The codecs' failures that an author's file causes, in words.
  switch (result) {
    case WINCODEC_ERR_COMPONENTNOTFOUND:
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT:
      throw std::runtime_error("no imaging codec of this system reads this kind of picture");
    case WINCODEC_ERR_BADIMAGE:
    case WINCODEC_ERR_BADHEADER:
    case WINCODEC_ERR_FRAMEMISSING:
    case WINCODEC_ERR_BADSTREAMDATA:
    case WINCODEC_ERR_STREAMREAD:
    case WINCODEC_ERR_STREAMNOTAVAILABLE:
    case HRESULT_FROM_WIN32(ERROR_HANDLE_EOF):
      throw std::runtime_error("the codec found it truncated or damaged");
    default:
      break;
  }
  char text[96];
  std::snprintf(text, sizeof text, "the system's imaging codecs failed to %s (error 0x%08lX)", step,
                static_cast<unsigned long>(result));
  throw std::runtime_error(text);
}

void Check(HRESULT result, const char* step) {
  // FAILED is true for error codes alone; success codes other than S_OK pass.
  if (FAILED(result)) Fail(step, result);
}

// The codecs' view of one picture file held in memory. The bytes must outlive it.
class SystemCodecFile {
 public:
  explicit SystemCodecFile(const std::vector<uint8_t>& bytes) {
    // The stream takes its length as a DWORD, so a larger size would be cut by the cast below.
    if (bytes.size() > MAXDWORD) throw std::runtime_error("the picture file is too large for the imaging codecs");
    // https://learn.microsoft.com/windows/win32/api/combaseapi/nf-combaseapi-cocreateinstance
    // The factory is found through COM's registration, never by a library name.
    Check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                             reinterpret_cast<void**>(factory_.out())),
          "start");
    Check(factory_->CreateStream(stream_.out()), "open the picture");
    // The stream reads the caller's bytes in place, without a copy. The cast is needed because the
    // call takes a non-const pointer.
    Check(stream_->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size())), "open the picture");
    Check(factory_->CreateDecoderFromStream(stream_.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder_.out()),
          "read the picture's header");
    Check(decoder_->GetFrame(0, frame_.out()), "read the picture's first frame");
    UINT width = 0, height = 0;
    Check(frame_->GetSize(&width, &height), "read the picture's size");
    // Checked while still unsigned and before the size is narrowed or used to allocate.
    if (width == 0 || height == 0 || width > UINT(kMaxPictureSide) || height > UINT(kMaxPictureSide)) {
      throw std::runtime_error("the picture's size (" + std::to_string(width) + " x " + std::to_string(height) +
                               ") is beyond what a slide can be");
    }
    size_ = {int32_t(width), int32_t(height)};
  }

  PixelSize Size() const { return size_; }

  Image Pixels(size_t file_size) {
    // Compared with the file's length before the buffer is allocated, so a tiny file declaring
    // huge sides costs no memory.
    if (!DeclaredSizeIsBacked(size_.width, size_.height, file_size)) {
      throw std::runtime_error("the picture declares more pixels than its data can hold");
    }
    ComRef<IWICFormatConverter> converter;
    Check(factory_->CreateFormatConverter(converter.out()), "convert the pixels");
    // Straight alpha: the packer lays it on black itself, rounded as in the
    // native build, where a system's premultiplying may round otherwise.
    Check(converter->Initialize(frame_.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          "convert the pixels");
    Image image;
    image.width = size_.width;
    image.height = size_.height;
    image.pixels.resize(size_t(size_.width) * size_t(size_.height));
    // Four bytes a pixel with no padding, as the vector holds them: a width of 1920 gives 7680.
    // BGRA bytes read as a little-endian 32-bit number are 0xAARRGGBB.
    const UINT stride = UINT(size_.width) * 4;
    Check(converter->CopyPixels(nullptr, stride, UINT(image.pixels.size() * 4),
                                reinterpret_cast<BYTE*>(image.pixels.data())),
          "decode the picture");
    return image;
  }

 private:
  // Members are destroyed in reverse order, so the frame and decoder let go before the stream and
  // the factory they came from.
  ComRef<IWICImagingFactory> factory_;
  ComRef<IWICStream> stream_;
  ComRef<IWICBitmapDecoder> decoder_;
  ComRef<IWICBitmapFrameDecode> frame_;
  PixelSize size_;
};

}  // namespace

PixelSize SystemCodecFrameSize(const std::vector<uint8_t>& bytes) {
  // Declared before the codec file, a temporary that ends with the return expression, so the COM
  // references are released while the apartment still stands.
  ComApartment com;
  return SystemCodecFile(bytes).Size();
}

Image DecodeWithSystemCodecs(const std::vector<uint8_t>& bytes) {
  ComApartment com;
  return SystemCodecFile(bytes).Pixels(bytes.size());
}

}  // namespace diascope
