#include "saver/scr_form_win.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "payload/blob_res.h"
#include "platform/display_monitors_win.h"
#include "platform/dpi_win.h"
#include "platform/input_ticks_win.h"
#include "platform/registry_win.h"
#include "saver/animator_core.h"
#include "saver/input_since_start.h"
#include "saver/password_rule.h"
#include "settings/prompt_passwd_form_win.h"
#include "settings/saver_settings.h"
#include "settings/settings_store.h"
#include "webjump/web_jump_win.h"

namespace diascope {

uint8_t FullScreenMode = 0;

namespace {

constexpr int kExitMovement = 100;
// The preview has no rule of its own for its end; it watches its area and
// goes when the control panel has destroyed it.
constexpr UINT_PTR kPreviewWatchTimer = 1;
constexpr UINT kPreviewWatchMs = 250;
// Posted on the loss of the activation, so that a prompt never runs inside the
// handler of the event that took it: Wine's X11 driver handles no further
// display events there, and the prompt would neither show nor hear a key.
constexpr UINT kActivationLost = WM_APP + 1;
// Posted on a change of the monitors, so the shows are rebuilt outside the
// system's notice and never under a dialog.
constexpr UINT kDisplayChanged = WM_APP + 2;
// Posted by a smooth show for each frame: the window's own thread puts it on
// the screen. Under Wine, a frame that a show's thread puts while another
// thread puts one on the same window can stay unseen.
constexpr UINT kPutFrame = WM_APP + 3;

// Hard to guess from outside, never 0.
uintptr_t NewStartMarker() {
  std::random_device random;
  return ((uintptr_t(random()) << 31) ^ uintptr_t(random())) | 1;
}

void SetScreenSaverRunning(bool running) {
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-systemparametersinfoa
  UINT previous = 0;
  ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

// Owner of one region.
class RegionOwner {
 public:
  explicit RegionOwner(HRGN region) : region_(region) {}
  ~RegionOwner() {
    if (region_) ::DeleteObject(region_);
  }
  RegionOwner(const RegionOwner&) = delete;
  RegionOwner& operator=(const RegionOwner&) = delete;
  HRGN Get() const { return region_; }

 private:
  HRGN region_;
};

// Adds (RGN_OR) or takes away (RGN_DIFF) a rectangle.
void CombineRect(HRGN region, const RECT& rect, int mode) {
  RegionOwner part(::CreateRectRgnIndirect(&rect));
  if (part.Get()) ::CombineRgn(region, region, part.Get(), mode);
}

// https://learn.microsoft.com/windows/win32/api/debugapi/nf-debugapi-outputdebugstringa
void Trace(const std::string& line) { ::OutputDebugStringA((line + "\n").c_str()); }

// The card's ways, in the order they take over from one another: the card,
// a new device on it after a failure, the system's software rasterizer.
constexpr const char* kCardWays[] = {kCardWay, kCardAgainWay, kRasterizerWay};
constexpr size_t kCardIndex = 0;
constexpr size_t kRasterizerIndex = 2;

bool SameLayout(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const RECT& x, const RECT& y) {
           return ::EqualRect(&x, &y) != FALSE;
         });
}

}  // namespace

int32_t ProgramSlideSource::SlideCount() const { return gSlideList.Count(); }

Picture& ProgramSlideSource::Slide(int32_t number) const { return gSlideList.Slide(number); }

ShowSettings ProgramSlideSource::Settings() const {
  const SaverSettings& s = gSaverSettings;
  ShowSettings show;
  show.transition_tenths = s.TransitionTime();
  show.sustain_seconds = s.SustainTime();
  show.effect = s.Effect();
  show.scaling = s.Scaling();
  show.order = s.Order();
  show.placement = gShowOptions.placement;
  show.motion = gShowOptions.motion;
  show.random_order = gShowOptions.random_order;
  show.portrait_pairs = gShowOptions.portrait_pairs;
  return show;
}

Size ProgramSlideSource::ScreenSize() const {
  return Size{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

bool IsWindowsNT() {
  // https://learn.microsoft.com/windows/win32/api/sysinfoapi/nf-sysinfoapi-getversionexa
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);  // 148, the basic record
  static_assert(sizeof(OSVERSIONINFOA) == 148, "basic ANSI version record");
  return ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

TScrForm::TScrForm() : Form("Screen Saver Window", 0, 0, {}) {
  SetBorder(FormBorder::None);
  SetColor(RGB(0, 0, 0));
}

TScrForm::~TScrForm() {
  // Ends the window while this object can still run its hide; the engine then
  // waits for its thread before the members go.
  if (Handle()) ::DestroyWindow(Handle());
}

void TScrForm::FormCreate() { AddShow(RECT{0, 0, 0, 0}, source_, ShowRole{}); }

void TScrForm::AddShow(const RECT& area, const SlideShowSource& given, ShowRole role,
                       std::unique_ptr<SlideShowSource> own_source) {
  const SlideShowSource* shown = &given;
  // Captions and the clock belong to the full-screen show: the control
  // panel's preview is too small to read them.
  const Size monitor = ::IsRectEmpty(&area)
                           ? Size{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}
                           : Size{area.right - area.left, area.bottom - area.top};
  const ShowOptions& options = gShowOptions;
  std::unique_ptr<SlideCaptions> captions;
  if (FullScreenMode && options.caption != CaptionSource::kNone && !gSlideCaptions.empty()) {
    captions = std::make_unique<SlideCaptions>(
        CaptionTexts(gSlideCaptions, [](const CaptionDate& d) { return LongDateText(d.year, d.month, d.day); }),
        options.caption_corner, text_raster_, monitor.height, WindowDpi(Handle()));
  }
  std::unique_ptr<ScreenClock> clock;
  if (FullScreenMode && options.clock != ClockFace::kNone && options.motion == Motion::kSmooth &&
      (options.clock_monitors == ClockMonitors::kEvery || role.index == 0)) {
    const bool with_date = options.clock == ClockFace::kDateTime;
    clock = std::make_unique<ScreenClock>(
        LocalMinuteNow, [with_date](int64_t minute) { return LocalClockText(minute, with_date); }, text_raster_, monitor, WindowDpi(Handle()), ClockCorner(options.caption, options.caption_corner));
  }
  if (captions || clock) {
    own_source = std::make_unique<OverlaidSlideSource>(given, std::move(own_source), std::move(captions),
                                                       std::move(clock));
    shown = own_source.get();
  }
  const SlideShowSource& source = *shown;
  auto show = std::make_unique<Show>();
  show->area = area;
  show->own_source = std::move(own_source);
  show->canvas = std::make_unique<GdiCanvas>(Handle());
  show->area_canvas = std::make_unique<AreaCanvas>(*show->canvas);
  if (!::IsRectEmpty(&area)) show->area_canvas->SetArea(Rect{area.left, area.top, area.right, area.bottom});
  // Smooth frames follow the refresh of the monitor the show is on.
  RECT on_screen = area;
  if (::IsRectEmpty(&on_screen)) ::GetClientRect(Handle(), &on_screen);
  ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&on_screen), 2);
  const int64_t refresh_ns = RefreshIntervalNs(on_screen);
  show->frame_wait = std::make_unique<DisplayFrameWait>(frame_clock_, refresh_ns);
  const size_t index = shows_.size();
  const HWND window = Handle();
  show->pacing = FramePacing{&frame_clock_, show->frame_wait.get(), refresh_ns,
                             [window, index] { ::PostMessageA(window, kPutFrame, WPARAM(index), 0); }};
  show->frames = CardFrames(area, source, *show->area_canvas, show->pacing.put_elsewhere, refresh_ns);
  show->engine = std::make_unique<AnimationEngine>(*show->area_canvas, source, threads_, sleeper_, clock_, role,
                                                   &show->pacing, show->frames.get());
  shows_.push_back(std::move(show));
}

std::unique_ptr<FallbackFrames> TScrForm::CardFrames(const RECT& area, const SlideShowSource& source,
                                                     Canvas& canvas, const std::function<void()>& put_elsewhere,
                                                     int64_t refresh_ns) {
  // The first show, made before the window has its size, is laid out again at once.
  if (::IsRectEmpty(&area)) return nullptr;
  ShowSurface surface;
  surface.smooth = source.Settings().motion == Motion::kSmooth;
  surface.preview = preview_area_ != nullptr || !FullScreenMode;
  // A per-user REG_DWORD under the frames' subkey; 0 when missing or of another type.
  const std::string key = std::string(kSettingsKey) + "\\" + kFramesSubkey;
  const auto number = [&key](const char* name) {
    uint32_t value = 0;
    const RegistryRead read =
        WindowsRegistry().ReadValue(key, name, reinterpret_cast<uint8_t*>(&value), sizeof(value));
    return read.succeeded && read.type == REG_DWORD ? value : 0;
  };
  surface.software_forced = number(kSoftwareFramesValue) != 0;
  std::atomic<bool>* const presented = &swap_chain_presented_;
  std::string why_not = SoftwareBeforeCard(surface);
  if (!why_not.empty()) {
    Trace(FramePathTrace(why_not));
    if (*presented) Trace(GdiAfterSwapChainTrace());
    return nullptr;
  }
  if (!card_ways_) {
    // Every show of the layout draws through the one swap chain on the window.
    const HWND window = Handle();
    const uint32_t lost_at = number(kCardLostAtValue);
    card_ways_ = std::make_unique<WindowWays>(
        [window, lost_at, presented, refresh_ns](size_t way, std::string& why) -> std::shared_ptr<WindowFrames> {
          CardAnswer answer;
          const CardDriver driver = way == kRasterizerIndex ? CardDriver::kRasterizer : CardDriver::kHardware;
          std::shared_ptr<D3dWindow> card = D3dWindow::Create(window, answer, refresh_ns, lost_at, driver, presented);
          why = SoftwareAfterCard(answer);
          return card;
        });
  }
  WindowWays* const ways = card_ways_.get();
  const Rect at{area.left, area.top, area.right, area.bottom};
  const auto card_way = [ways, at](size_t way) {
    return [=](std::string& why) { return ways->Join(way, at, why); };
  };
  size_t way = kCardIndex;
  std::unique_ptr<FrameSink> card = card_way(way)(why_not);
  // A layout made again on a window that has presented (a display
  // change): the rasterizer's frames show there, GDI's would not.
  if (!card && *presented) {
    Trace(FrameWayTrace(kCardWays[way], why_not));
    way = kRasterizerIndex;
    card = card_way(way)(why_not);
  }
  if (!card) {
    Trace(FramePathTrace(why_not));
    if (*presented) Trace(GdiAfterSwapChainTrace());
    return nullptr;
  }
  Trace(FrameWayTrace(kCardWays[way], {}));
  std::vector<FrameWay> then;
  for (size_t next = way + 1; next < std::size(kCardWays); ++next) then.push_back({kCardWays[next], card_way(next)});
  then.push_back({kSoftwareWay, [&canvas, put_elsewhere](std::string&) -> std::unique_ptr<FrameSink> {
                    return std::make_unique<FrameScreen>(canvas, put_elsewhere);
                  }});
  return std::make_unique<FallbackFrames>(
      kCardWays[way], std::move(card), std::move(then), [presented](const std::string& taken, const std::string& why) {
        Trace(FrameWayTrace(taken, why));
        if (why.empty() && taken == kSoftwareWay && *presented) Trace(GdiAfterSwapChainTrace());
      });
}

void TScrForm::ClearShows() {
  StopAnimation();
  shows_.clear();  // each engine waits for its thread to end
  card_ways_.reset();  // the last hold of the swap chain, which goes before the next layout's
  lockstep_.reset();
  deck_.reset();
  frames_.reset();
}

void TScrForm::PrepareFullScreen() {
  SetTopMost();
  LayOutMonitors();
}

void TScrForm::LayOutMonitors() {
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-getsystemmetrics
  // The window covers every monitor, whose top left is 0,0 on the screen and
  // may lie anywhere in the window.
  const int primary_width = ::GetSystemMetrics(SM_CXSCREEN), primary_height = ::GetSystemMetrics(SM_CYSCREEN);
  std::vector<RECT> screens = DisplayMonitors();
  if (screens.empty()) screens.push_back(RECT{0, 0, primary_width, primary_height});
  RECT bounds = screens.front();
  for (const RECT& screen : screens) ::UnionRect(&bounds, &bounds, &screen);
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  SetBounds(bounds.left, bounds.top, width, height);
  monitors_.clear();
  for (RECT screen : screens) {
    ::OffsetRect(&screen, -bounds.left, -bounds.top);
    monitors_.push_back(screen);
  }

  ClearShows();
  const MonitorMode mode = screens.size() > 1 ? gShowOptions.monitors : MonitorMode::kPrimary;
  if (mode == MonitorMode::kPrimary) {
    AddShow(monitors_.front(), source_, ShowRole{});
  } else {
    // Every monitor plays at its own size; "same" keeps them in step.
    frames_ = std::make_unique<SharedFrames>();
    deck_ = std::make_unique<SlideDeck>();
    if (mode == MonitorMode::kSame) lockstep_ = std::make_unique<ShowLockstep>(int(monitors_.size()));
    // Each monitor pairs portrait slides by its own shape; in step, all of
    // them show a pair or none do.
    const bool all_landscape = std::all_of(monitors_.begin(), monitors_.end(), [](const RECT& m) {
      return IsLandscape(Size{m.right - m.left, m.bottom - m.top});
    });
    for (size_t k = 0; k < monitors_.size(); ++k) {
      const RECT& area = monitors_[k];
      auto source = std::make_unique<MonitorSlideSource>(
          source_, Size{area.right - area.left, area.bottom - area.top}, *frames_);
      const SlideShowSource& shown = *source;
      AddShow(area, shown, ShowRole{int32_t(k), lockstep_.get(), deck_.get(), !lockstep_ || all_landscape},
              std::move(source));
    }
  }
  // On one monitor the window is maximised too, and its restored size is the
  // screen as well: a borderless window is not maximised over the screen by
  // every window manager. Maximised, a window covers one monitor only.
  if (bounds.left == 0 && bounds.top == 0 && width == primary_width && height == primary_height) SetMaximized();
}

void TScrForm::FollowDisplayChange() {
  if (!FullScreenMode || Closing()) return;
  if (InDialog) {
    display_changed_ = true;
    return;
  }
  display_changed_ = false;
  std::vector<RECT> screens = DisplayMonitors();
  RECT window{};
  ::GetWindowRect(Handle(), &window);
  for (RECT& screen : screens) ::OffsetRect(&screen, -window.left, -window.top);
  if (screens.empty() || SameLayout(screens, monitors_)) return;
  const bool playing = AnimationRunning();
  LayOutMonitors();
  ::InvalidateRect(Handle(), nullptr, TRUE);  // the uncovered parts, black
  if (playing) StartAnimation();
  TakeMouseOrigin();  // the window may have moved under the pointer
}

bool TScrForm::PrepareInPreviewArea(HWND area) {
  RECT client{};
  if (!::IsWindow(area) || !::GetClientRect(area, &client)) return false;  // read before attaching
  SetParentWindow(area);
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-getancestor
  // SetParent can be refused (the area is gone, or is no window to hold ours);
  // the parent the window really has tells.
  if (::GetAncestor(Handle(), GA_PARENT) != area) return false;
  SetBounds(0, 0, client.right, client.bottom);
  preview_area_ = area;
  return true;
}

void TScrForm::FormShow() {
  ShowTime = ::GetTickCount();
  TakeMouseOrigin();
  if (FullScreenMode) {
    SetScreenSaverRunning(true);
    pointer_hidden_ = true;
    ::SetCursor(nullptr);
  }
  if (preview_area_) StartTimer(kPreviewWatchTimer, kPreviewWatchMs);
  start_marker_ = NewStartMarker();
  ::PostMessageA(Handle(), WM_USER, start_marker_, 0);
}

void TScrForm::FormHide() {
  start_marker_ = 0;
  StopAnimation();
  if (FullScreenMode) {
    SetScreenSaverRunning(false);
    pointer_hidden_ = false;
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  }
}

void TScrForm::TakeForeground() {
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-setforegroundwindow
  // The saver may take the foreground from the window that was in front, and
  // must: a key goes to the focus of the foreground window, so the first key
  // would otherwise miss the saver.
  ::SetForegroundWindow(Handle());
  ::SetActiveWindow(Handle());
  ::SetFocus(Handle());
}

// The shows' threads own their areas while they run; every other pixel of
// the monitors (a monitor without a show, or all of them when none runs) is
// painted here, so a window that covered it and went leaves nothing behind.
// Parts of the window outside every monitor are never seen and left alone.
void TScrForm::EraseOutsideShow(HDC dc) {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  RegionOwner region(::CreateRectRgn(0, 0, 0, 0));
  if (!region.Get()) return;
  if (monitors_.empty()) CombineRect(region.Get(), client, RGN_OR);
  for (const RECT& monitor : monitors_) CombineRect(region.Get(), monitor, RGN_OR);
  for (const auto& show : shows_) {
    if (show->engine->ThreadRunning()) CombineRect(region.Get(), ::IsRectEmpty(&show->area) ? client : show->area, RGN_DIFF);
  }
  ::FillRgn(dc, region.Get(), static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));  // the window's colour
}

void TScrForm::RepaintShows() {
  for (const auto& show : shows_) show->engine->RepaintFrame();
}

void TScrForm::PutShowFrame(size_t index) {
  // A message from a layout that has gone since finds no show or another one,
  // which shows its own newest frame: nothing is lost.
  if (index < shows_.size()) shows_[index]->engine->PutFrame();
}

void TScrForm::StartAnimation() {
  for (const auto& show : shows_) show->engine->StartAnimation();
}

void TScrForm::StopAnimation() {
  // One flag stops every show at once; each is then waited for.
  if (AnimationRunning()) StopSemaphore = 1;
  for (const auto& show : shows_) show->engine->StopAnimation();
}

bool TScrForm::AnimationRunning() {
  for (const auto& show : shows_)
    if (show->engine->ThreadHeld()) return true;
  return false;
}

void TScrForm::TakeMouseOrigin() {
  POINT at{0, 0};
  ::GetCursorPos(&at);
  ::ScreenToClient(Handle(), &at);
  MouseOrigin = at;
}

bool TScrForm::InputWhileStarting() {
  uint32_t last_input = 0;
  return LastInputTick(last_input) && InputSinceStart(last_input, ProcessStartTick());
}

bool TScrForm::PasswordNeeded() {
  WindowsRegistry registry;
  return diascope::PasswordNeeded(gSaverSettings.PasswordDigest(), IsWindowsNT, ::GetTickCount(), ShowTime,
                                  registry);
}

bool TScrForm::ConfirmExit() {
  // Closing deactivates the window; that is no new exit attempt.
  if (!FullScreenMode || Closing()) return false;
  if (InDialog) return false;  // one is asked already
  if (!PasswordNeeded()) return true;
  InDialog = 1;
  PauseSemaphore = 1;
  int result = kModalResultCancel;
  {
    TPromptPasswdForm prompt(gSaverSettings);
    if (prompt.Create(Handle())) result = prompt.ShowModal();
  }
  InDialog = 0;
  PauseSemaphore = 0;
  if (result == kModalResultOk) return true;
  if (display_changed_) FollowDisplayChange();
  TakeMouseOrigin();
  return false;
}

void TScrForm::CloseSaver() {
  StopAnimation();
  Close();
}

void TScrForm::TryExit() {
  if (ConfirmExit()) CloseSaver();
}

void TScrForm::FormKeyDown(uint16_t key) {
  if (!ConfirmExit()) return;
  if (key == uint16_t(gSaverSettings.WebJumpKey())) {
    StopAnimation();
    InDialog = 1;
    JumpToWeb(gWebAddress);
    InDialog = 0;
  }
  CloseSaver();
}

void TScrForm::FormMouseDown() { TryExit(); }

void TScrForm::ActivationLost() {
  const HWND foreground = ::GetForegroundWindow();
  if (foreground == Handle()) return;  // back already
  // Given to no window (or the desktop), the activation is no one's input:
  // under Wine the display's focus falls to the root window for a moment when
  // a prompt goes, and a late notice of that hands the foreground to the
  // desktop, so that no key would reach the saver. It takes the foreground back.
  if (!foreground || foreground == ::GetDesktopWindow()) {
    TakeForeground();
    return;
  }
  TryExit();
}

void TScrForm::FormMouseMove(int x, int y) {
  if (std::abs(x - MouseOrigin.x) > kExitMovement || std::abs(y - MouseOrigin.y) > kExitMovement) TryExit();
}

void TScrForm::WatchPreviewArea() {
  if (!::IsWindow(preview_area_)) Close();
}

bool TScrForm::Message(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  result = 0;
  switch (msg) {
    // https://learn.microsoft.com/windows/win32/inputdev/wm-keydown
    // https://learn.microsoft.com/windows/win32/inputdev/wm-syskeydown
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      FormKeyDown(uint16_t(wparam));
      return true;
    // https://learn.microsoft.com/windows/win32/inputdev/wm-lbuttondown (and its R, M, X kin)
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      FormMouseDown();
      return true;
    // https://learn.microsoft.com/windows/win32/inputdev/wm-mousemove
    case WM_MOUSEMOVE:
      FormMouseMove(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return true;
    // https://learn.microsoft.com/windows/win32/dlgbox/wm-getdlgcode
    // Every key is input here; the message loop's dialog keys must not take Esc or Enter.
    case WM_GETDLGCODE:
      result = DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
      return true;
    // https://learn.microsoft.com/windows/win32/menurc/wm-setcursor
    case WM_SETCURSOR:
      if (!pointer_hidden_ || LOWORD(lparam) != HTCLIENT) return false;
      ::SetCursor(nullptr);
      result = TRUE;
      return true;
    // https://learn.microsoft.com/windows/win32/menurc/wm-syscommand
    // No other screen saver is started over this one.
    case WM_SYSCOMMAND:
      return (LOWORD(wparam) & 0xFFF0) == SC_SCREENSAVE;
    // https://learn.microsoft.com/windows/win32/inputdev/wm-activate
    // Losing the activation is an exit attempt, unless it went to our own dialog.
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE || !FullScreenMode || InDialog) return false;
      ::PostMessageA(Handle(), kActivationLost, 0, 0);
      return true;
    case kActivationLost:
      ActivationLost();
      return true;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-user
    // Posted by the show, so the animation starts once the window is on
    // screen. Only the one with the marker starts it: any process can post a
    // WM_USER, and each start waits for the thread before it.
    case WM_USER:
      if (start_marker_ == 0 || wparam != start_marker_) return false;
      start_marker_ = 0;
      if (FullScreenMode) {
        TakeForeground();
        // Keys go to the window now; those before went elsewhere.
        if (InputWhileStarting()) {
          TryExit();
          if (Closing()) return true;
        }
      }
      StartAnimation();
      return true;
    // https://learn.microsoft.com/windows/win32/gdi/wm-displaychange
    // A monitor came or went, or changed its size: the saver goes on over
    // the new layout.
    case WM_DISPLAYCHANGE:
      ::PostMessageA(Handle(), kDisplayChanged, 0, 0);
      return false;
    case kDisplayChanged:
      FollowDisplayChange();
      return true;
    case kPutFrame:
      PutShowFrame(size_t(wparam));
      return true;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-close
    // A request to close from outside is an exit attempt like any input.
    case WM_CLOSE:
      if (!FullScreenMode) return false;
      if (!InDialog) TryExit();  // during the prompt, one is asked already
      return true;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-erasebkgnd
    // A late expose must not blank a slide that stays for a minute.
    case WM_ERASEBKGND:
      EraseOutsideShow(reinterpret_cast<HDC>(wparam));
      result = 1;
      return true;
    // https://learn.microsoft.com/windows/win32/gdi/wm-paint
    // A smooth show's last frame comes back at once where the window was
    // covered, instead of black until the next slide.
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      if (::BeginPaint(Handle(), &paint)) ::EndPaint(Handle(), &paint);
      RepaintShows();
      return true;
    }
    // https://learn.microsoft.com/windows/win32/winmsg/wm-timer
    case WM_TIMER:
      if (wparam != kPreviewWatchTimer) return false;
      WatchPreviewArea();
      return true;
    default:
      return false;
  }
}

}  // namespace diascope
