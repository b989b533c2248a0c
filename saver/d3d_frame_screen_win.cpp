#include "saver/d3d_frame_screen_win.h"

#include <d3dcompiler.h>
#include <dxgi.h>

#include <algorithm>
#include <cstring>

#include "platform/exception.h"

namespace diascope {

namespace {

// One layer: where it lies (clip space), what of its texture it shows, its
// colour for a fill and its opacity.
constexpr char kShaders[] = R"(
cbuffer Layer : register(b0) {
  float4 dest;    // left, top, right, bottom in clip space
  float4 source;  // the same in texture coordinates
  float4 colour;  // rgb for a fill; a: opacity
  float4 fill;    // x: 1 for a fill, 0 for a picture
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
  return float4(lerp(picture.Sample(bilinear, c.at).rgb, colour.rgb, fill.x), colour.a);
}
)";

struct LayerConstants {
  float dest[4];
  float source[4];
  float colour[4];
  float fill[4];
};

void ColourOf(Color color, float alpha, float (&out)[4]) {
  out[0] = float((color >> 16) & 0xFF) / 255.0f;
  out[1] = float((color >> 8) & 0xFF) / 255.0f;
  out[2] = float(color & 0xFF) / 255.0f;
  out[3] = alpha;
}

template <typename T>
using Com = Microsoft::WRL::ComPtr<T>;

bool Compile(pD3DCompile compile, const char* entry, const char* target, Com<ID3DBlob>& code) {
  Com<ID3DBlob> errors;
  return SUCCEEDED(compile(kShaders, sizeof(kShaders) - 1, "frame", nullptr, nullptr, entry, target,
                           D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &errors));
}

}  // namespace

std::unique_ptr<D3dFrameScreen> D3dFrameScreen::Create(HWND window, CardAnswer& answer, uint32_t lost_at,
                                                       CardDriver driver, std::atomic<bool>* presented) {
  std::unique_ptr<D3dFrameScreen> screen(new D3dFrameScreen());
  screen->lost_at_ = lost_at;
  screen->presented_on_window_ = presented;
  if (const char* failed = screen->Prepare(window, driver, answer)) answer.failed = failed;
  if (!SoftwareAfterCard(answer).empty()) return nullptr;
  return screen;
}

D3dFrameScreen::~D3dFrameScreen() {
  // https://learn.microsoft.com/windows/win32/api/d3d11/nf-d3d11-id3d11devicecontext-flush
  // Direct3D 11 destroys objects late; a flip-model swap chain still held
  // would make the next one on the window fail. Its references go, then the
  // context is cleared and flushed, which destroys it.
  target_.Reset();
  swap_chain_.Reset();
  slides_[0] = Slide{};
  slides_[1] = Slide{};
  if (context_) {
    context_->ClearState();
    context_->Flush();
  }
}

const char* D3dFrameScreen::Prepare(HWND window, CardDriver driver, CardAnswer& answer) {
  // https://learn.microsoft.com/windows/win32/api/d3d11/nf-d3d11-d3d11createdeviceandswapchain
  const auto create = d3d11_.ProcAs<PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN>("D3D11CreateDeviceAndSwapChain");
  if (!create) return "no d3d11.dll";
  RECT client{};
  ::GetClientRect(window, &client);
  width_ = client.right;
  height_ = client.bottom;
  if (width_ <= 0 || height_ <= 0) return "empty window";
  DXGI_SWAP_CHAIN_DESC chain{};
  chain.BufferDesc.Width = UINT(width_);
  chain.BufferDesc.Height = UINT(height_);
  chain.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  chain.SampleDesc.Count = 1;
  chain.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  chain.BufferCount = 2;
  chain.OutputWindow = window;
  chain.Windowed = TRUE;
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
      flip_ = effect == DXGI_SWAP_EFFECT_FLIP_DISCARD;
      break;
    }
  }
  if (FAILED(made)) return "no device";
  answer.feature_level = uint32_t(level);
  if (answer.feature_level < kLowestFeatureLevel) return nullptr;
  // https://learn.microsoft.com/windows/win32/api/dxgi/nf-dxgi-idxgifactory-makewindowassociation
  // Alt+Enter is a key like any other to the saver, never a change of mode.
  Com<IDXGIFactory> factory;
  if (SUCCEEDED(swap_chain_->GetParent(__uuidof(IDXGIFactory), &factory))) {
    factory->MakeWindowAssociation(window, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);
  }
  Com<ID3D11Texture2D> back;
  if (FAILED(swap_chain_->GetBuffer(0, __uuidof(ID3D11Texture2D), &back)) ||
      FAILED(device_->CreateRenderTargetView(back.Get(), nullptr, &target_))) {
    return "no render target";
  }
  return MakePipeline();
}

const char* D3dFrameScreen::MakePipeline() {
  // https://learn.microsoft.com/windows/win32/api/d3dcompiler/nf-d3dcompiler-d3dcompile
  const auto compile = compiler_.ProcAs<pD3DCompile>("D3DCompile");
  if (!compile) return "no d3dcompiler_47.dll";
  Com<ID3DBlob> vertex, pixel;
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

int D3dFrameScreen::SlideFor(const std::shared_ptr<const Image>& image, Slide (&kept)[2]) {
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != size_t(image->width) * size_t(image->height)) {
    return -1;
  }
  const auto same = [&](const Slide& slide) {
    return !slide.image.owner_before(image) && !image.owner_before(slide.image) && !slide.image.expired();
  };
  for (int k = 0; k < 2; ++k) {
    if (same(kept[k])) return k;
  }
  const int place = kept[0].view ? 1 : 0;
  for (Slide& held : slides_) {
    if (!same(held)) continue;
    kept[place] = std::move(held);
    return place;
  }
  // https://learn.microsoft.com/windows/win32/api/d3d11/nf-d3d11-id3d11device-createtexture2d
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = UINT(image->width);
  desc.Height = UINT(image->height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;  // the pixels' own byte order
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  const D3D11_SUBRESOURCE_DATA data{image->pixels.data(), UINT(image->width) * 4, 0};
  Com<ID3D11Texture2D> texture;
  Slide slide;
  if (FAILED(device_->CreateTexture2D(&desc, &data, &texture)) ||
      FAILED(device_->CreateShaderResourceView(texture.Get(), nullptr, &slide.view))) {
    throw Exception("The graphics card refused a slide's texture");
  }
  slide.image = image;
  slide.width = image->width;
  slide.height = image->height;
  kept[place] = std::move(slide);
  return place;
}

void D3dFrameScreen::DrawLayer(const FrameLayer& layer, const Slide* slide, Color background) {
  const bool fill = layer.picture == LayerPicture::kFill;
  if (!fill && !slide) return;
  Rect area = Intersect(Intersect(layer.dest, layer.clip), Rect{0, 0, width_, height_});
  const SourceRect& s = layer.source;
  const int32_t dest_w = layer.dest.right - layer.dest.left, dest_h = layer.dest.bottom - layer.dest.top;
  if (dest_w <= 0 || dest_h <= 0) return;
  if (!fill && s.right - s.left == dest_w && s.bottom - s.top == dest_h) {
    // An unscaled copy draws only over real pixels, as the software path does.
    const double dx = layer.dest.left - s.left, dy = layer.dest.top - s.top;
    area = Intersect(area, Rect{int32_t(dx), int32_t(dy), int32_t(dx) + slide->width, int32_t(dy) + slide->height});
  }
  if (area.right <= area.left || area.bottom <= area.top) return;
  LayerConstants constants{};
  constants.dest[0] = 2.0f * float(layer.dest.left) / float(width_) - 1.0f;
  constants.dest[1] = 1.0f - 2.0f * float(layer.dest.top) / float(height_);
  constants.dest[2] = 2.0f * float(layer.dest.right) / float(width_) - 1.0f;
  constants.dest[3] = 1.0f - 2.0f * float(layer.dest.bottom) / float(height_);
  if (slide) {
    constants.source[0] = float(s.left / slide->width);
    constants.source[1] = float(s.top / slide->height);
    constants.source[2] = float(s.right / slide->width);
    constants.source[3] = float(s.bottom / slide->height);
  }
  ColourOf(background, float(layer.opacity) / 255.0f, constants.colour);
  constants.fill[0] = fill ? 1.0f : 0.0f;
  context_->UpdateSubresource(layer_constants_.Get(), 0, nullptr, &constants, 0, 0);
  const D3D11_RECT scissor{area.left, area.top, area.right, area.bottom};
  context_->RSSetScissorRects(1, &scissor);
  ID3D11ShaderResourceView* view = slide && !fill ? slide->view.Get() : nullptr;
  context_->PSSetShaderResources(0, 1, &view);
  context_->Draw(4, 0);
}

void D3dFrameScreen::Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
                             const std::shared_ptr<const Image>& next) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the slides of this frame stay uploaded: one that is no longer drawn
  // goes, so at most two textures are held.
  Slide kept[2];
  last_slides_[0] = SlideFor(current, kept);
  last_slides_[1] = SlideFor(next, kept);
  std::swap(slides_, kept);
  last_ = description;
  drawn_ = true;
  DrawLocked();
}

void D3dFrameScreen::DrawLocked() {
  float clear[4];
  ColourOf(last_.background, 1.0f, clear);
  ID3D11RenderTargetView* target = target_.Get();
  context_->OMSetRenderTargets(1, &target, nullptr);
  context_->ClearRenderTargetView(target, clear);
  const D3D11_VIEWPORT viewport{0, 0, float(width_), float(height_), 0, 1};
  context_->RSSetViewports(1, &viewport);
  context_->RSSetState(scissored_.Get());
  context_->OMSetBlendState(blend_.Get(), nullptr, 0xFFFFFFFF);
  context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  context_->IASetInputLayout(nullptr);
  context_->VSSetShader(vertex_shader_.Get(), nullptr, 0);
  ID3D11Buffer* constants = layer_constants_.Get();
  context_->VSSetConstantBuffers(0, 1, &constants);
  context_->PSSetConstantBuffers(0, 1, &constants);
  context_->PSSetShader(pixel_shader_.Get(), nullptr, 0);
  ID3D11SamplerState* sampler = sampler_.Get();
  context_->PSSetSamplers(0, 1, &sampler);
  for (const FrameLayer& layer : last_.layers) {
    const int k = layer.picture == LayerPicture::kCurrent ? last_slides_[0]
                  : layer.picture == LayerPicture::kNext  ? last_slides_[1]
                                                          : -1;
    DrawLayer(layer, k < 0 ? nullptr : &slides_[k], last_.background);
  }
}

bool D3dFrameScreen::Repaint() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!drawn_) return true;
  DrawLocked();
  return SUCCEEDED(swap_chain_->Present(0, 0));
}

void D3dFrameScreen::Present() {
  std::lock_guard<std::mutex> lock(mutex_);
  // https://learn.microsoft.com/windows/win32/api/dxgi/nf-dxgi-idxgiswapchain-present
  // Shown at the next refresh: the pacer has already waited for the tick.
  const HRESULT shown = ++presented_ == lost_at_ ? DXGI_ERROR_DEVICE_REMOVED : swap_chain_->Present(1, 0);
  if (FAILED(shown)) throw Exception("The graphics card stopped presenting frames");
  // https://learn.microsoft.com/windows/win32/api/dxgi/ne-dxgi-dxgi_swap_effect
  if (flip_ && presented_on_window_) *presented_on_window_ = true;
}

}  // namespace diascope
