#pragma once
// A smooth show's frames drawn by the graphics card: each slide uploaded once
// as a texture, each frame's layers drawn as quads from those textures, and
// presented through a flip-model swap chain on the saver window.
#include <d3d11.h>
#include <wrl/client.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/system_library_win.h"
#include "saver/frame_path.h"
#include "saver/frame_sink.h"

namespace diascope {

// Who draws: the graphics card, or the system's software rasterizer (WARP,
// in every Windows from 8 on).
enum class CardDriver { kHardware, kRasterizer };

class D3dFrameScreen : public FrameSink {
 public:
  // Null, with `answer` saying which step failed, when the card cannot draw
  // on the window; the answer holds the device's feature level either way.
  // lost_at, not 0, takes that frame's present as a device lost. `presented`,
  // when given, is set at the first present of a flip-model swap chain that
  // succeeds: GDI draws nothing that shows on the window from then on.
  static std::unique_ptr<D3dFrameScreen> Create(HWND window, CardAnswer& answer, uint32_t lost_at = 0,
                                                CardDriver driver = CardDriver::kHardware,
                                                std::atomic<bool>* presented = nullptr);
  // Lets go of the swap chain at once, so that another can be made on the window.
  ~D3dFrameScreen() override;
  D3dFrameScreen(const D3dFrameScreen&) = delete;
  D3dFrameScreen& operator=(const D3dFrameScreen&) = delete;

  // Throws when the card refuses a texture or a draw.
  void Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
               const std::shared_ptr<const Image>& next) override;
  // Throws when the device is lost.
  void Present() override;
  // Draws the last frame again from the textures it was drawn from: under
  // Wine a window that covered the show leaves its picture behind otherwise.
  bool Repaint() override;

 private:
  template <typename T>
  using Com = Microsoft::WRL::ComPtr<T>;
  // A slide's texture, known by the owner of its pixels.
  struct Slide {
    std::weak_ptr<const Image> image;
    Com<ID3D11ShaderResourceView> view;
    int32_t width = 0;
    int32_t height = 0;
  };

  D3dFrameScreen() : d3d11_("d3d11.dll"), compiler_("d3dcompiler_47.dll") {}
  const char* Prepare(HWND window, CardDriver driver, CardAnswer& answer);
  const char* MakePipeline();
  // Where in `kept` the slide's texture is, uploaded when it is not one of
  // those held; -1 for no picture.
  int SlideFor(const std::shared_ptr<const Image>& image, Slide (&kept)[2]);
  // Draws the last description from slides_.
  void DrawLocked();
  void DrawLayer(const FrameLayer& layer, const Slide* slide, Color background);

  // The libraries outlive every object made from them.
  SystemLibrary d3d11_;
  SystemLibrary compiler_;
  std::mutex mutex_;  // the context is used by the show's thread and Clear's caller
  Com<ID3D11Device> device_;
  Com<ID3D11DeviceContext> context_;
  Com<IDXGISwapChain> swap_chain_;
  Com<ID3D11RenderTargetView> target_;
  Com<ID3D11VertexShader> vertex_shader_;
  Com<ID3D11PixelShader> pixel_shader_;
  Com<ID3D11Buffer> layer_constants_;
  Com<ID3D11SamplerState> sampler_;
  Com<ID3D11BlendState> blend_;
  Com<ID3D11RasterizerState> scissored_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // The current and next slides' textures; one no longer drawn is let go.
  Slide slides_[2];
  // The last frame drawn, for a repaint: its description and which of
  // slides_ its current and next pictures are (-1: none).
  FrameDescription last_;
  int last_slides_[2] = {-1, -1};
  bool drawn_ = false;
  uint32_t lost_at_ = 0;
  uint32_t presented_ = 0;
  bool flip_ = false;  // a flip-model swap chain, after whose first present GDI shows nothing
  std::atomic<bool>* presented_on_window_ = nullptr;
};

}  // namespace diascope
