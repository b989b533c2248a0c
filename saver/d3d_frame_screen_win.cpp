/*
 * Draws the frames of all shows on one window with Direct3D 11, through a single swap chain.
 * Create prepares device, chain and pipeline, and gives nothing when the card's answer calls for
 * software; AddShow then hands each show a sink tied to a slot. Compose uploads what a frame needs
 * and stores its description in the slot without drawing, and Present draws all slots and shows
 * them together. mutex_ guards the slots, the chain and the failure text, textures_mutex_ the list
 * of uploaded slides. The first failure releases the chain and stays recorded, so a later Compose
 * throws it.
 */
#include "saver/d3d_frame_screen_win.h"

#include <d3dcompiler.h>
#include <dxgi.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/exception.h"
#include "saver/text_plate.h"
#include "saver/slide_show_source.h"

namespace diascope {

namespace {

// One layer: where it lies (clip space), what of its texture it shows, its
// colour for a fill and its opacity; text is its colour through the text's
// coverage, which the software path lays over a frame the same way.
constexpr char kShaders[] = R"(
cbuffer Layer : register(b0) {
  float4 dest;    // left, top, right, bottom in clip space
  float4 source;  // the same in texture coordinates
  float4 colour;  // rgb for a fill; a: opacity
  float4 fill;    // x: 1 for a fill, 0 for a picture; y: 1 for text
};
Texture2D picture : register(t0);
SamplerState bilinear : register(s0);
struct Corner { float4 position : SV_Position; float2 at : TEXCOORD0; };
Corner Quad(uint id : SV_VertexID) {
  float2 k = float2(id % 2, id / 2);
  Corner c;
  c.position = float4(lerp(dest.x, dest.z, k.x), lerp(dest.y, dest.w, k.y), 0, 1);
  c.at = lerp(source.xy, source.zw, k);
  return c;
}
float4 Paint(Corner c) : SV_Target {
  float4 texel = picture.Sample(bilinear, c.at);
  return float4(lerp(texel.rgb, colour.rgb, fill.x), colour.a * lerp(1, texel.r, fill.y));
}
)";

// Copied byte for byte into the shader's cbuffer Layer, so the order and the four floats of each
// row must match it. Its 64 bytes also meet Direct3D's rule that a constant buffer's size is a
// multiple of 16.
struct LayerConstants {
  float dest[4];
  float source[4];
  float colour[4];
  float fill[4];
};

// Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xFF8000 gives 1.0, 0.502 and 0.0.
// The top byte is ignored; opacity comes from the caller.
void ColourOf(Color color, float alpha, float (&out)[4]) {
  out[0] = float((color >> 16) & 0xFF) / 255.0f;
  out[1] = float((color >> 8) & 0xFF) / 255.0f;
  out[2] = float(color & 0xFF) / 255.0f;
  out[3] = alpha;
}

template <typename T>
using Com = Microsoft::WRL::ComPtr<T>;

// The length passed leaves out the string's closing zero, which is no part of the shader source.
// The compiler's messages are dropped with errors; the caller learns only that it failed.
bool Compile(pD3DCompile compile, const char* entry, const char* target, Com<ID3DBlob>& code) {
  Com<ID3DBlob> errors;
  return SUCCEEDED(compile(kShaders, sizeof(kShaders) - 1, "frame", nullptr, nullptr, entry, target,
                           D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &errors));
}

}  // namespace

// One show's frames: its slot in the window's frames.
class D3dWindow::ShowFrames : public FrameSink {
 public:
  ShowFrames(std::shared_ptr<D3dWindow> window, int slot) : window_(std::move(window)), slot_(slot) {}
  ~ShowFrames() override { window_->RemoveShow(slot_); }
  // Throws when the card refuses a texture, or the way has failed.
  void Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
               const std::shared_ptr<const Image>& next) override {
    window_->Compose(slot_, description, current, next);
  }
  // Throws when the device is lost, on every show of the window.
  void Present() override { window_->Present(slot_); }
  // Draws every show's last frame again from its textures: under Wine a
  // window that covered the show leaves its picture behind otherwise.
  bool Repaint() override { return window_->Repaint(); }

 private:
  // Keeps the window object alive as long as a sink exists, so the destructor's RemoveShow still
  // has something to call.
  const std::shared_ptr<D3dWindow> window_;
  const int slot_;
};

D3dWindow::D3dWindow(int64_t refresh_ns)
    : d3d11_("d3d11.dll"), compiler_("d3dcompiler_47.dll"), rounds_(std::chrono::nanoseconds(refresh_ns)) {}

std::shared_ptr<D3dWindow> D3dWindow::Create(HWND window, CardAnswer& answer, int64_t refresh_ns, uint32_t lost_at,
                                             CardDriver driver, std::atomic<bool>* presented) {
  // Owned by a shared_ptr from the start, because AddShow calls shared_from_this.
  std::shared_ptr<D3dWindow> frames(new D3dWindow(refresh_ns));
  frames->lost_at_ = lost_at;
  frames->presented_on_window_ = presented;
  if (const char* failed = frames->Prepare(window, driver, answer)) answer.failed = failed;
  // Returning null destroys frames, and its destructor frees the window of the swap chain before
  // the caller draws on it another way.
  if (!SoftwareAfterCard(answer).empty()) return nullptr;
  return frames;
}

D3dWindow::~D3dWindow() {
  std::lock_guard<std::mutex> lock(mutex_);
  ReleaseChainLocked();
}

// Needs mutex_ held. The device stays, because another show may be uploading with it outside
// mutex_. Afterwards target_ and swap_chain_ are null, so whoever uses them must check failed_
// first, under the same lock.
void D3dWindow::ReleaseChainLocked() {
  // https://learn.microsoft.com/windows/win32/api/d3d11/nf-d3d11-id3d11devicecontext-flush
  // Direct3D 11 destroys objects late; a flip-model swap chain still held
  // would make the next one on the window fail. Its references go, then the
  // context is cleared and flushed, which destroys it.
  target_.Reset();
  swap_chain_.Reset();
  for (Slot& slot : slots_) {
    slot.slides[0] = slot.slides[1] = nullptr;
    slot.masks.clear();
  }
  if (context_) {
    context_->ClearState();
    context_->Flush();
  }
}

// Returns the name of the step that failed, or null. It takes no lock, since Create calls it
// before any show has a sink.
const char* D3dWindow::Prepare(HWND window, CardDriver driver, CardAnswer& answer) {
  // https://learn.microsoft.com/windows/win32/api/d3d11/nf-d3d11-d3d11createdeviceandswapchain
  const auto create = d3d11_.ProcAs<PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN>("D3D11CreateDeviceAndSwapChain");
  if (!create) return "no d3d11.dll";
  RECT client{};
  ::GetClientRect(window, &client);
  // A client rectangle starts at 0, 0, so right and bottom are its size. If the call fails they
  // stay 0 and the check below ends the attempt.
  width_ = client.right;
  height_ = client.bottom;
  if (width_ <= 0 || height_ <= 0) return "empty window";
  DXGI_SWAP_CHAIN_DESC chain{};
  chain.BufferDesc.Width = UINT(width_);
  chain.BufferDesc.Height = UINT(height_);
  chain.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  // Flip effects demand at least two buffers and no multisampling; the older effect accepts the
  // same values, so one description serves both tries.
  chain.SampleDesc.Count = 1;
  chain.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  chain.BufferCount = 2;
  chain.OutputWindow = window;
  chain.Windowed = TRUE;
  // Highest first: the device is made at the first level in this list that the driver supports.
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
  D3D_FEATURE_LEVEL level{};
  // Flip discard first; systems before Windows 10 know only the older effects.
  HRESULT made = E_FAIL;
  for (DXGI_SWAP_EFFECT effect : {DXGI_SWAP_EFFECT_FLIP_DISCARD, DXGI_SWAP_EFFECT_DISCARD}) {
    chain.SwapEffect = effect;
    made = create(nullptr, driver == CardDriver::kHardware ? D3D_DRIVER_TYPE_HARDWARE : D3D_DRIVER_TYPE_WARP,
                  nullptr, 0, levels, UINT(std::size(levels)), D3D11_SDK_VERSION,
                  &chain, &swap_chain_, &device_, &level, &context_);
    if (SUCCEEDED(made)) {
      // Remembered because only a flip chain reports its presents through presented_on_window_.
      flip_ = effect == DXGI_SWAP_EFFECT_FLIP_DISCARD;
      break;
    }
  }
  if (FAILED(made)) return "no device";
  answer.feature_level = uint32_t(level);
  // No step has failed here, so null is returned; the level already stored in answer is left for
  // Create's SoftwareAfterCard to weigh. The pipeline is not built for such a device.
  if (answer.feature_level < kLowestFeatureLevel) return nullptr;
  // https://learn.microsoft.com/windows/win32/api/dxgi/nf-dxgi-idxgifactory-makewindowassociation
  // Alt+Enter is a key like any other to the saver, never a change of mode.
  Com<IDXGIFactory> factory;
  if (SUCCEEDED(swap_chain_->GetParent(__uuidof(IDXGIFactory), &factory))) {
    factory->MakeWindowAssociation(window, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);
  }
  // In Direct3D 11, buffer 0 stands for the one to draw next, so this one view serves every frame
  // although a flip chain changes buffers at each present.
  Com<ID3D11Texture2D> back;
  if (FAILED(swap_chain_->GetBuffer(0, __uuidof(ID3D11Texture2D), &back)) ||
      FAILED(device_->CreateRenderTargetView(back.Get(), nullptr, &target_))) {
    return "no render target";
  }
  return MakePipeline();
}

// Makes the objects that stay the same from frame to frame. DrawQuad then changes only the
// constants, the texture and the scissor. Returns null or the failed step, like Prepare.
const char* D3dWindow::MakePipeline() {
  // https://learn.microsoft.com/windows/win32/api/d3dcompiler/nf-d3dcompiler-d3dcompile
  const auto compile = compiler_.ProcAs<pD3DCompile>("D3DCompile");
  if (!compile) return "no d3dcompiler_47.dll";
  Com<ID3DBlob> vertex, pixel;
  // Shader model 4.0 is what the lowest level asked for in Prepare, 10.0, can run.
  if (!Compile(compile, "Quad", "vs_4_0", vertex) || !Compile(compile, "Paint", "ps_4_0", pixel)) {
    return "shaders not compiled";
  }
  if (FAILED(device_->CreateVertexShader(vertex->GetBufferPointer(), vertex->GetBufferSize(), nullptr,
                                         &vertex_shader_)) ||
      FAILED(device_->CreatePixelShader(pixel->GetBufferPointer(), pixel->GetBufferSize(), nullptr,
                                        &pixel_shader_))) {
    return "shaders refused";
  }
  D3D11_BUFFER_DESC constants{};
  constants.ByteWidth = sizeof(LayerConstants);
  constants.Usage = D3D11_USAGE_DEFAULT;
  constants.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  D3D11_SAMPLER_DESC sampler{};
  sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
  // Held inside the picture, as the software compositor's taps are.
  sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  sampler.MaxLOD = D3D11_FLOAT32_MAX;
  D3D11_BLEND_DESC blend{};
  D3D11_RENDER_TARGET_BLEND_DESC& over = blend.RenderTarget[0];
  // Colour becomes source * a + target * (1 - a): black at opacity 0.25 over white leaves 0.75.
  // Layers must therefore be drawn from the bottom up.
  over.BlendEnable = TRUE;
  over.SrcBlend = D3D11_BLEND_SRC_ALPHA;
  over.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
  over.BlendOp = D3D11_BLEND_OP_ADD;
  over.SrcBlendAlpha = D3D11_BLEND_ONE;
  over.DestBlendAlpha = D3D11_BLEND_ZERO;
  over.BlendOpAlpha = D3D11_BLEND_OP_ADD;
  over.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  D3D11_RASTERIZER_DESC raster{};
  raster.FillMode = D3D11_FILL_SOLID;
  raster.CullMode = D3D11_CULL_NONE;
  // The scissor cuts a quad to its clip while the quad keeps its full dest, so clipping does not
  // change the scale or position of the picture.
  raster.ScissorEnable = TRUE;
  raster.DepthClipEnable = TRUE;
  if (FAILED(device_->CreateBuffer(&constants, nullptr, &layer_constants_)) ||
      FAILED(device_->CreateSamplerState(&sampler, &sampler_)) ||
      FAILED(device_->CreateBlendState(&blend, &blend_)) ||
      FAILED(device_->CreateRasterizerState(&raster, &scissored_))) {
    return "pipeline refused";
  }
  return nullptr;
}

// Once the window has failed this gives null and puts the first failure's text in `why`, since
// there is no chain left to draw on.
std::unique_ptr<FrameSink> D3dWindow::AddShow(const Rect& area, std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!failed_.empty()) {
    why = failed_;
    return nullptr;
  }
  // A freed slot is reused before the list grows. RemoveShow empties slots instead of erasing
  // them, so the index a sink keeps goes on naming its own slot.
  size_t k = 0;
  while (k < slots_.size() && slots_[k].used) ++k;
  if (k == slots_.size()) slots_.emplace_back();
  slots_[k] = Slot{};
  slots_[k].used = true;
  slots_[k].area = area;
  return std::make_unique<ShowFrames>(shared_from_this(), int(k));
}

void D3dWindow::RemoveShow(int slot) {
  // Done before mutex_ is taken, in the order Present uses: rounds_ first, mutex_ inside it. The
  // opposite order would risk each side waiting for the other.
  rounds_.Leave(slot);
  std::lock_guard<std::mutex> lock(mutex_);
  slots_[size_t(slot)] = Slot{};
}

void D3dWindow::ThrowIfFailedLocked() const {
  if (!failed_.empty()) throw Exception(failed_);
}

// Keeps the first reason, as later errors tend to follow from it, and every show gets that same
// text. Needs mutex_ held.
void D3dWindow::FailLocked(const std::string& why) {
  if (failed_.empty()) failed_ = why;
  ReleaseChainLocked();
}

// Finds the image's texture or uploads it. textures_ holds weak references only: the slots own the
// textures, so one that no slot draws is freed by itself and its entry is swept at the next call.
// The lock stays held through the upload, so two shows asking for the same image at once share one
// texture. An empty image, or one whose pixel count does not match its size, gives null, and
// DrawLayer skips the layers that use it.
std::shared_ptr<D3dWindow::Texture> D3dWindow::TextureFor(const std::shared_ptr<const Image>& image) {
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != size_t(image->width) * size_t(image->height)) {
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(textures_mutex_);
  textures_.erase(std::remove_if(textures_.begin(), textures_.end(),
                                 [](const std::weak_ptr<Texture>& held) { return held.expired(); }),
                  textures_.end());
  for (const std::weak_ptr<Texture>& held : textures_) {
    std::shared_ptr<Texture> texture = held.lock();
    // Neither owner_before holding means that both pointers share one owner. An address alone
    // would not do, since a later image can be placed where a freed one was.
    if (texture && !texture->image.owner_before(image) && !image.owner_before(texture->image) &&
        !texture->image.expired()) {
      return texture;
    }
  }
  // https://learn.microsoft.com/windows/win32/api/d3d11/nf-d3d11-id3d11device-createtexture2d
  // The device is free-threaded: a show uploads on its own thread.
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = UINT(image->width);
  desc.Height = UINT(image->height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;  // the pixels' own byte order
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  // The second value is the bytes in a row: 1920 pixels take 7680. An immutable texture has to
  // receive its pixels here, as it cannot be written later.
  const D3D11_SUBRESOURCE_DATA data{image->pixels.data(), UINT(image->width) * 4, 0};
  Com<ID3D11Texture2D> made;
  auto texture = std::make_shared<Texture>();
  if (FAILED(device_->CreateTexture2D(&desc, &data, &made)) ||
      FAILED(device_->CreateShaderResourceView(made.Get(), nullptr, &texture->view))) {
    throw Exception("The graphics card refused a slide's texture");
  }
  texture->image = image;
  texture->width = image->width;
  texture->height = image->height;
  textures_.push_back(texture);
  return texture;
}

// Gives textures for the masks of this frame only, reusing those in held. A mask the frame no
// longer lists is left out, so the slot lets go of its texture when Compose replaces the list. A
// mask with no size, or with coverage that does not match its size, is skipped.
std::vector<D3dWindow::MaskTexture> D3dWindow::MaskTextures(const FrameDescription& description,
                                                            const std::vector<MaskTexture>& held) {
  std::vector<MaskTexture> masks;
  for (const FrameOverlay& overlay : description.overlays) {
    const TextMask* mask = overlay.mask.get();
    if (!mask || mask->width <= 0 || mask->height <= 0 ||
        mask->coverage.size() != size_t(mask->width) * size_t(mask->height)) {
      continue;
    }
    // Held masks are alive, so their addresses name them.
    const auto kept = std::find_if(held.begin(), held.end(), [mask](const MaskTexture& m) { return m.mask.get() == mask; });
    if (kept != held.end()) {
      masks.push_back(*kept);
      continue;
    }
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = UINT(mask->width);
    desc.Height = UINT(mask->height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8_UNORM;  // the coverage, one byte a pixel
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_IMMUTABLE;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    // With one byte a pixel the row pitch equals the width, where a slide's is four times that.
    const D3D11_SUBRESOURCE_DATA data{mask->coverage.data(), UINT(mask->width), 0};
    Com<ID3D11Texture2D> made;
    MaskTexture texture{overlay.mask, nullptr};
    if (FAILED(device_->CreateTexture2D(&desc, &data, &made)) ||
        FAILED(device_->CreateShaderResourceView(made.Get(), nullptr, &texture.view))) {
      throw Exception("The graphics card refused the clock's texture");
    }
    masks.push_back(std::move(texture));
  }
  return masks;
}

// Uploads first and changes the slot last. The uploads run without mutex_, so a large slide does
// not keep another show from drawing, and an upload that throws leaves no half-filled frame in the
// slot.
void D3dWindow::Compose(int slot, const FrameDescription& description, const std::shared_ptr<const Image>& current,
                        const std::shared_ptr<const Image>& next) {
  std::vector<MaskTexture> masks;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ThrowIfFailedLocked();
    // A copy, whose references keep the masks and their textures alive while the lock is open.
    masks = slots_[size_t(slot)].masks;
  }
  std::shared_ptr<Texture> slides[2];
  try {
    slides[0] = TextureFor(current);
    slides[1] = TextureFor(next);
    masks = MaskTextures(description, masks);
  } catch (const std::exception& refused) {
    // Every show moves on together: they share the window's one swap chain.
    std::lock_guard<std::mutex> lock(mutex_);
    // By now the unwinding has released textures_mutex_, so mutex_ is not taken inside it.
    FailLocked(refused.what());
    throw;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Checked again because another show may have failed the window during the uploads.
  ThrowIfFailedLocked();
  // Only the slides of this frame stay uploaded for the show: one it no
  // longer draws goes when no other show draws it.
  Slot& held = slots_[size_t(slot)];
  held.slides[0] = std::move(slides[0]);
  held.slides[1] = std::move(slides[1]);
  held.masks = std::move(masks);
  held.last = description;
  held.drawn = true;
}

void D3dWindow::Present(int slot) {
  // The callable draws every slot, not just this one, and presents once; rounds_ decides when it
  // runs. It takes mutex_ itself, so Present must not be called with that lock held.
  rounds_.Present(slot, [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    ThrowIfFailedLocked();
    DrawAllLocked();
    // https://learn.microsoft.com/windows/win32/api/dxgi/nf-dxgi-idxgiswapchain-present
    // Shown at the next refresh: the pacer has already waited for the tick.
    PresentLocked(1);
  });
}

void D3dWindow::PresentLocked(UINT sync_interval) {
  // Counted before the comparison: with lost_at_ 3, two presents reach the chain and the third
  // takes the path of a removed device without calling it.
  const HRESULT shown = ++presented_ == lost_at_ ? DXGI_ERROR_DEVICE_REMOVED : swap_chain_->Present(sync_interval, 0);
  if (FAILED(shown)) {
    FailLocked("The graphics card stopped presenting frames");
    ThrowIfFailedLocked();
  }
  // https://learn.microsoft.com/windows/win32/api/dxgi/ne-dxgi-dxgi_swap_effect
  if (flip_ && presented_on_window_) *presented_on_window_ = true;
}

// Draws the slots as Compose last left them, so a frame composed but not yet presented shows here
// too. It goes through neither rounds_ nor the presented_ count. True also when there is nothing
// to draw.
bool D3dWindow::Repaint() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A way that failed draws nothing more; its shows' next frames go elsewhere.
  if (!failed_.empty()) return true;
  if (std::none_of(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.drawn; })) return true;
  DrawAllLocked();
  // Interval 0 does not wait for a refresh, so the repaint takes no tick from the paced frames.
  return SUCCEEDED(swap_chain_->Present(0, 0));
}

// Draws the whole window afresh and binds all state again. A flip present unbinds the render
// target and a discard effect gives up the buffer's content, so nothing may be counted on from the
// frame before. Needs mutex_ held and the chain alive.
void D3dWindow::DrawAllLocked() {
  float clear[4];
  ColourOf(kWindowColor, 1.0f, clear);
  ID3D11RenderTargetView* target = target_.Get();
  context_->OMSetRenderTargets(1, &target, nullptr);
  // Outside every show (a monitor of none, a part of no monitor): the window's colour.
  context_->ClearRenderTargetView(target, clear);
  context_->RSSetState(scissored_.Get());
  context_->OMSetBlendState(blend_.Get(), nullptr, 0xFFFFFFFF);
  context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  // There is no vertex buffer: Quad makes each corner from its number, 0 to 3 being left top,
  // right top, left bottom and right bottom, the order a strip needs.
  context_->IASetInputLayout(nullptr);
  context_->VSSetShader(vertex_shader_.Get(), nullptr, 0);
  ID3D11Buffer* constants = layer_constants_.Get();
  // Bound to both stages, since Quad reads dest and source while Paint reads colour and fill.
  context_->VSSetConstantBuffers(0, 1, &constants);
  context_->PSSetConstantBuffers(0, 1, &constants);
  context_->PSSetShader(pixel_shader_.Get(), nullptr, 0);
  ID3D11SamplerState* sampler = sampler_.Get();
  context_->PSSetSamplers(0, 1, &sampler);
  for (const Slot& slot : slots_) {
    // Skipping empty areas also keeps DrawQuad from dividing by a width or height of 0.
    if (slot.used && slot.drawn && !slot.area.IsEmpty()) DrawSlot(slot);
  }
}

void D3dWindow::DrawSlot(const Slot& slot) {
  const Rect& area = slot.area;
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  // Maps clip space onto this show's area alone, so its layers and overlays are placed from 0, 0
  // wherever the monitor lies in the window.
  const D3D11_VIEWPORT viewport{float(area.left), float(area.top), float(w), float(h), 0, 1};
  context_->RSSetViewports(1, &viewport);
  // The clear has painted the window's colour already.
  if (slot.last.background != kWindowColor) {
    FrameLayer ground;
    ground.picture = LayerPicture::kFill;
    ground.dest = ground.clip = Rect{0, 0, w, h};
    DrawLayer(slot, ground, nullptr);
  }
  // List order matters, as each layer blends over those before it; the overlays follow so that no
  // layer covers them.
  for (const FrameLayer& layer : slot.last.layers) {
    const Texture* texture = layer.picture == LayerPicture::kCurrent ? slot.slides[0].get()
                             : layer.picture == LayerPicture::kNext  ? slot.slides[1].get()
                                                                     : nullptr;
    DrawLayer(slot, layer, texture);
  }
  for (const FrameOverlay& overlay : slot.last.overlays) DrawOverlay(slot, overlay);
}

// Turns a layer into a quad. A fill takes the frame's background colour and needs no slide, while
// a picture layer without a texture draws nothing. Opacity 255 becomes 1.0, fully covering.
void D3dWindow::DrawLayer(const Slot& slot, const FrameLayer& layer, const Texture* slide) {
  const bool fill = layer.picture == LayerPicture::kFill;
  if (!fill && !slide) return;
  Quad quad{layer.dest, layer.clip, layer.source, fill ? nullptr : slide, nullptr, slot.last.background,
            float(layer.opacity) / 255.0f};
  const SourceRect& s = layer.source;
  if (!fill && s.right - s.left == layer.dest.right - layer.dest.left &&
      s.bottom - s.top == layer.dest.bottom - layer.dest.top) {
    // An unscaled copy draws only over real pixels, as the software path does.
    const double dx = layer.dest.left - s.left, dy = layer.dest.top - s.top;
    // Source 100 to 900 at dest 0 to 800 puts the picture's left edge at -100; a picture 850 wide
    // ends at 750, and so does the clip. Without it the clamping sampler would repeat the last
    // column up to 800.
    quad.clip = Intersect(quad.clip, Rect{int32_t(dx), int32_t(dy), int32_t(dx) + slide->width,
                                          int32_t(dy) + slide->height});
  }
  DrawQuad(slot.area, quad);
}

void D3dWindow::DrawOverlay(const Slot& slot, const FrameOverlay& overlay) {
  const auto held = std::find_if(slot.masks.begin(), slot.masks.end(),
                                 [&overlay](const MaskTexture& m) { return m.mask == overlay.mask; });
  // Masks that MaskTextures skipped, null ones included, have no entry, so neither plate nor text
  // is drawn and the mask can be dereferenced below.
  if (held == slot.masks.end()) return;
  // The plate keeps (256 - darkening) / 256 of the light below, as in software.
  DrawQuad(slot.area, Quad{overlay.plate, overlay.plate, {}, nullptr, nullptr, 0, float(kPlateDarkening) / 256.0f});
  const TextMask& mask = *overlay.mask;
  // The quad has the mask's own size, so coverage maps pixel for pixel; overlay.text is passed as
  // the clip and cuts a larger mask instead of shrinking it.
  const Rect text{overlay.text.left, overlay.text.top, overlay.text.left + mask.width, overlay.text.top + mask.height};
  DrawQuad(slot.area, Quad{text, overlay.text, WholePicture(Size{mask.width, mask.height}), nullptr,
                           held->view.Get(), 0xFFFFFF, 1.0f});
}

// Draws one quad into the show's area `at`, with dest and clip relative to that area's corner.
// Dest sets position and scale, while clip and the area only limit which pixels are touched. The
// viewport must already be set to the same area.
void D3dWindow::DrawQuad(const Rect& at, const Quad& quad) {
  const int32_t width = at.right - at.left, height = at.bottom - at.top;
  const Rect area = Intersect(Intersect(quad.dest, quad.clip), Rect{0, 0, width, height});
  if (quad.dest.right <= quad.dest.left || quad.dest.bottom <= quad.dest.top) return;
  if (area.right <= area.left || area.bottom <= area.top) return;
  LayerConstants constants{};
  // Clip space runs from -1 to 1 with y upward: in an area 1920 wide a left edge at 480 gives
  // -0.5, and a top edge at 0 gives 1.0.
  constants.dest[0] = 2.0f * float(quad.dest.left) / float(width) - 1.0f;
  constants.dest[1] = 1.0f - 2.0f * float(quad.dest.top) / float(height);
  constants.dest[2] = 2.0f * float(quad.dest.right) / float(width) - 1.0f;
  constants.dest[3] = 1.0f - 2.0f * float(quad.dest.bottom) / float(height);
  const SourceRect& s = quad.source;
  // Source pixels become fractions of the texture: 1000 to 3000 of a picture 4000 wide gives 0.25
  // to 0.75. Text divides by its source's own size, so a source that starts at 0 spans 0 to 1.
  const double texture_w = quad.picture ? quad.picture->width : s.right - s.left;
  const double texture_h = quad.picture ? quad.picture->height : s.bottom - s.top;
  if ((quad.picture || quad.text) && texture_w > 0 && texture_h > 0) {
    constants.source[0] = float(s.left / texture_w);
    constants.source[1] = float(s.top / texture_h);
    constants.source[2] = float(s.right / texture_w);
    constants.source[3] = float(s.bottom / texture_h);
  }
  ColourOf(quad.colour, quad.opacity, constants.colour);
  // Text counts as a fill too: its colour comes from quad.colour, and fill[1] then scales the
  // opacity by the mask's coverage.
  constants.fill[0] = quad.picture ? 0.0f : 1.0f;
  constants.fill[1] = quad.text ? 1.0f : 0.0f;
  // The context keeps updates and draws in order, so one buffer can serve all quads, each drawn
  // with its own values.
  context_->UpdateSubresource(layer_constants_.Get(), 0, nullptr, &constants, 0, 0);
  // The scissor is in the window's pixels, the viewport the show's area.
  const D3D11_RECT scissor{at.left + area.left, at.top + area.top, at.left + area.right, at.top + area.bottom};
  context_->RSSetScissorRects(1, &scissor);
  // A plain fill binds a null view. Paint still samples it, but gives the texel no weight in
  // colour or opacity.
  ID3D11ShaderResourceView* view = quad.picture ? quad.picture->view.Get() : quad.text;
  context_->PSSetShaderResources(0, 1, &view);
  context_->Draw(4, 0);
}

}  // namespace diascope
