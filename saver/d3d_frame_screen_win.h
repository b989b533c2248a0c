#pragma once
// Smooth shows' frames drawn by the graphics card: one device and one
// flip-model swap chain over the whole saver window (a window holds one such
// chain), each show's frames drawn in its own area from slides uploaded once
// as textures, and every show's newest frame presented together.
#include <d3d11.h>
#include <wrl/client.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system_library_win.h"
#include "saver/frame_path.h"
#include "saver/present_rounds.h"
#include "saver/window_ways.h"

namespace diascope {

// Who draws: the graphics card, or the system's software rasterizer (WARP,
// in every Windows from 8 on).
enum class CardDriver { kHardware, kRasterizer };

class D3dWindow : public WindowFrames, public std::enable_shared_from_this<D3dWindow> {
 public:
  // Null, with `answer` saying which step failed, when the card cannot draw
  // on the window; the answer holds the device's feature level either way.
  // lost_at, not 0, takes that present as a device lost. `presented`, when
  // given, is set at the first present of a flip-model swap chain that
  // succeeds: GDI draws nothing that shows on the window from then on.
  // refresh_ns: how long one show's frame waits for the others'.
  static std::shared_ptr<D3dWindow> Create(HWND window, CardAnswer& answer, int64_t refresh_ns,
                                           uint32_t lost_at = 0, CardDriver driver = CardDriver::kHardware,
                                           std::atomic<bool>* presented = nullptr);
  // Lets go of the swap chain at once, so that another can be made on the window.
  ~D3dWindow() override;
  D3dWindow(const D3dWindow&) = delete;
  D3dWindow& operator=(const D3dWindow&) = delete;

  std::unique_ptr<FrameSink> AddShow(const Rect& area, std::string& why) override;

 private:
  class ShowFrames;
  template <typename T>
  using Com = Microsoft::WRL::ComPtr<T>;
  // A slide's texture, known by the owner of its pixels; shows of one size
  // in step share it.
  struct Texture {
    std::weak_ptr<const Image> image;
    Com<ID3D11ShaderResourceView> view;
    int32_t width = 0;
    int32_t height = 0;
  };
  // An overlay's text, uploaded when it changes (the clock's, once a minute).
  struct MaskTexture {
    std::shared_ptr<const TextMask> mask;
    Com<ID3D11ShaderResourceView> view;
  };
  // One show's area and the frame it drew last, with its slides' textures.
  struct Slot {
    bool used = false;
    Rect area;
    FrameDescription last;
    std::shared_ptr<Texture> slides[2];  // current, next
    std::vector<MaskTexture> masks;      // of last's overlays
    bool drawn = false;
  };
  // What one draw puts where, in the show's area.
  struct Quad {
    Rect dest;
    Rect clip;
    SourceRect source;
    const Texture* picture = nullptr;
    ID3D11ShaderResourceView* text = nullptr;
    Color colour = 0;
    float opacity = 1.0f;
  };

  explicit D3dWindow(int64_t refresh_ns);
  const char* Prepare(HWND window, CardDriver driver, CardAnswer& answer);
  const char* MakePipeline();
  // The texture of a slide, uploaded when no show holds one of it; null for no picture.
  std::shared_ptr<Texture> TextureFor(const std::shared_ptr<const Image>& image);
  // The textures of the frame's overlays: those held kept, the new uploaded.
  std::vector<MaskTexture> MaskTextures(const FrameDescription& description, const std::vector<MaskTexture>& held);
  void Compose(int slot, const FrameDescription& description, const std::shared_ptr<const Image>& current,
               const std::shared_ptr<const Image>& next);
  void Present(int slot);
  bool Repaint();
  void RemoveShow(int slot);
  // Throws the failure when the way has failed.
  void ThrowIfFailedLocked() const;
  // Takes the way out of use and lets go of its swap chain; later calls throw `why`.
  void FailLocked(const std::string& why);
  void ReleaseChainLocked();
  // Draws every show's last frame; then presents it with sync_interval.
  void DrawAllLocked();
  void PresentLocked(UINT sync_interval);
  void DrawSlot(const Slot& slot);
  void DrawLayer(const Slot& slot, const FrameLayer& layer, const Texture* texture);
  void DrawOverlay(const Slot& slot, const FrameOverlay& overlay);
  void DrawQuad(const Rect& area, const Quad& quad);

  // The libraries outlive every object made from them.
  SystemLibrary d3d11_;
  SystemLibrary compiler_;
  PresentRounds rounds_;
  std::mutex mutex_;  // the context, the slots, the failure
  std::string failed_;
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
  std::vector<Slot> slots_;
  std::mutex textures_mutex_;
  std::vector<std::weak_ptr<Texture>> textures_;
  uint32_t lost_at_ = 0;
  uint32_t presented_ = 0;
  bool flip_ = false;  // a flip-model swap chain, after whose first present GDI shows nothing
  std::atomic<bool>* presented_on_window_ = nullptr;
};

}  // namespace diascope
