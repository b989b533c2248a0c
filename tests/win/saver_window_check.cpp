// The saver window in this process, where a test can see what only the
// process itself can:
//   saver_window_check preview FILE MS
//       the slides of packed FILE in a 160x120 preview area made here (a child
//       of another process's window is not drawn under every host), which is
//       destroyed after MS ms; prints AREA, then ENDED with the delay.
//   saver_window_check guard [free-early]
//       full screen, slides whose decoding takes 7 s; each slide checks when it
//       is freed that the thread that decoded it has ended (prints VIOLATION
//       otherwise). "free-early" frees them while the show runs, to show that
//       the check catches it.
//   saver_window_check guard-timed DECODE_MS TRANSITION_TENTHS SUSTAIN_S
//       the same check on a show of wiped slides that decode in DECODE_MS, for
//       runs ended at random moments.
//   saver_window_check refused-area
//       puts the saver window into a window that cannot hold it (a child of
//       its own); prints ATTACHED 0 when that is refused.
//   saver_window_check rules full|preview
//       the window shown in either mode, with a CBT hook on this thread: which
//       system commands reach the default handling (SC_SCREENSAVE with each
//       low bit pattern, and SC_CLOSE; a plain window's SC_SCREENSAVE shows
//       the hook sees them), and the pointer over the window while shown and
//       after the window ended.
//   saver_window_check repaint FILE X,Y...
//       the slides of packed FILE full screen; once the show runs, the window's
//       pixels are made white (as a window that covered it would leave them)
//       and the window is repainted; prints the colour at each screen point.
//   saver_window_check crash
//       reads address 0, so a test can see what Wine logs for a crash.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "payload/blob_res.h"
#include "platform/form_win.h"
#include "saver/scr_form_win.h"
#include "settings/saver_settings.h"
#include "preview_area.h"
#include "win_test_support.h"

using namespace diascope;

namespace {

DWORD gDecodeMs = 7000;

std::atomic<DWORD> gDecodingThread{0};

// A slide that decodes slowly and, when freed, checks that no thread that
// decoded it still runs.
class GuardedPicture : public Picture {
 public:
  GuardedPicture() { image_.width = image_.height = 64; }
  ~GuardedPicture() override {
    const DWORD id = gDecodingThread.load();
    if (id == 0) return;
    // A thread that is only returning from its last call ends within moments;
    // one still decoding or drawing does not.
    HANDLE thread = ::OpenThread(SYNCHRONIZE, FALSE, id);
    const bool alive = thread && ::WaitForSingleObject(thread, 1000) == WAIT_TIMEOUT;
    if (thread) ::CloseHandle(thread);
    Say(alive ? "VIOLATION: slide freed while its thread runs\n" : "FREED SAFELY\n");
  }
  int32_t Width() const override { return image_.width; }
  int32_t Height() const override { return image_.height; }
  const std::vector<PaletteEntry>& Palette() const override { return palette_; }
  bool IsJpeg() const override { return true; }
  using Picture::Decode;
  void Decode(const DecodeControl&) override {
    gDecodingThread = ::GetCurrentThreadId();
    Say("DECODING\n");
    ::Sleep(gDecodeMs);
    image_.pixels.assign(size_t(image_.width) * size_t(image_.height), 0x00FF00u);
    decoded_ = true;
  }
  bool IsDecoded() const override { return decoded_; }
  const Image& Pixels() const override { return image_; }
  void ReleasePixels() override {}
  std::shared_ptr<const Image> DecodeShared(const DecodeControl&) const override {
    gDecodingThread = ::GetCurrentThreadId();
    Say("DECODING\n");
    ::Sleep(gDecodeMs);
    auto image = std::make_shared<Image>(image_);
    image->pixels.assign(size_t(image->width) * size_t(image->height), 0x00FF00u);
    return image;
  }

 private:
  Image image_;
  std::vector<PaletteEntry> palette_;
  bool decoded_ = false;
};

LRESULT CALLBACK AreaProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // https://learn.microsoft.com/windows/win32/winmsg/wm-timer
  if (msg == WM_TIMER) {
    Say("DESTROYING AREA %lu\n", ::GetTickCount());
    ::DestroyWindow(hwnd);
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wparam, lparam);
}

int Preview(const char* file, int milliseconds) {
  LoadPayloadFrom(file, true);
  ResetSettings(gSaverSettings, gPayloadDefaults, true);
  HWND area = MakePreviewArea(AreaProc);
  POINT origin{0, 0};
  ::ClientToScreen(area, &origin);
  Say("AREA %ld %ld\n", origin.x, origin.y);
  auto form = std::make_unique<TScrForm>();
  if (!form->Create()) return 2;
  if (!form->PrepareInPreviewArea(area)) return 3;
  Form& shown = *form;
  SetMainForm(std::move(form));
  shown.Show();
  ::SetTimer(area, 1, UINT(milliseconds), nullptr);
  RunMessageLoop();
  Say("ENDED %lu\n", ::GetTickCount());
  FreePictures();
  return 0;
}

// Frees the slides from the window's thread once the drawing thread decodes.
void CALLBACK FreeWhileDecoding(HWND, UINT, UINT_PTR id, DWORD) {
  if (gDecodingThread == 0) return;
  ::KillTimer(nullptr, id);
  FreePictures();
}

int Guard(bool free_early, uint8_t effect = 1, int32_t transition_tenths = 0, int32_t sustain_s = 60) {
  gSaverSettings.SetEffect(effect);
  gSaverSettings.SetScaling(0);
  gSaverSettings.SetTransitionTime(transition_tenths);
  gSaverSettings.SetSustainTime(sustain_s);
  for (int i = 0; i < 2; ++i) gSlideList.Append(std::make_unique<GuardedPicture>());
  auto form = std::make_unique<TScrForm>();
  if (!form->Create()) return 2;
  FullScreenMode = 1;
  form->PrepareFullScreen();
  Form& shown = *form;
  SetMainForm(std::move(form));
  shown.Show();
  Say("SHOWN\n");
  if (free_early) ::SetTimer(nullptr, 0, 10, FreeWhileDecoding);
  RunMessageLoop();
  Say("LOOP ENDED\n");
  FreePictures();
  Say("DONE\n");
  return 0;
}

int RefusedArea() {
  auto form = std::make_unique<TScrForm>();
  if (!form->Create()) return 2;
  HWND inner = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, form->Handle(), nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
  const bool attached = form->PrepareInPreviewArea(inner);
  Say("ATTACHED %d\n", attached ? 1 : 0);
  return 0;
}

// The saver window under test, for the timer callbacks.
HWND gSaverWindow = nullptr;

// HCBT_SYSCOMMAND comes just before the default handling would act on a
// command; the hook then cancels it.
int gScreenSaveSeen = 0;
int gCloseSeen = 0;

LRESULT CALLBACK CbtHook(int code, WPARAM wparam, LPARAM lparam) {
  if (code != HCBT_SYSCOMMAND) return ::CallNextHookEx(nullptr, code, wparam, lparam);
  if ((wparam & 0xFFF0) == SC_SCREENSAVE) ++gScreenSaveSeen;
  if ((wparam & 0xFFF0) == SC_CLOSE) ++gCloseSeen;
  return 1;
}

const char* PointerShape() {
  HCURSOR cursor = ::GetCursor();
  return !cursor ? "NONE" : cursor == ::LoadCursorA(nullptr, IDC_ARROW) ? "ARROW" : "OTHER";
}


void CALLBACK CheckRules(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  HWND saver = gSaverWindow;
  HHOOK hook = ::SetWindowsHookExA(WH_CBT, CbtHook, nullptr, ::GetCurrentThreadId());
  HWND plain = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
  ::SendMessageA(plain, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  Say("PLAIN SCREENSAVE %d\n", gScreenSaveSeen);
  gScreenSaveSeen = 0;
  for (WPARAM low = 0; low < 16; ++low) ::SendMessageA(saver, WM_SYSCOMMAND, SC_SCREENSAVE | low, 0);
  ::SendMessageA(saver, WM_SYSCOMMAND, SC_CLOSE, 0);
  Say("SAVER SCREENSAVE %d CLOSE %d\n", gScreenSaveSeen, gCloseSeen);
  ::UnhookWindowsHookEx(hook);
  ::DestroyWindow(plain);
  // What the system sends as the pointer moves over the window.
  ::SendMessageA(saver, WM_SETCURSOR, WPARAM(saver), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  Say("POINTER SHOWN %s\n", PointerShape());
  ::DestroyWindow(saver);
}

// Runs the prepared saver window as the program's main window; `check` runs
// once, `ms` after the show.
void RunWithCheck(std::unique_ptr<TScrForm> form, UINT ms, TIMERPROC check) {
  gSaverWindow = form->Handle();
  Form& shown = *form;
  SetMainForm(std::move(form));
  shown.Show();
  ::SetTimer(nullptr, 0, ms, check);
  RunMessageLoop();
}

int Rules(bool full_screen) {
  auto form = std::make_unique<TScrForm>();
  if (!form->Create()) return 2;
  if (full_screen) {
    FullScreenMode = 1;
    form->PrepareFullScreen();
  } else if (!form->PrepareInPreviewArea(MakePreviewArea(::DefWindowProcA))) {
    return 3;
  }
  RunWithCheck(std::move(form), 300, CheckRules);
  Say("POINTER ENDED %s\n", PointerShape());
  return 0;
}

std::vector<POINT> gRepaintPoints;

void CALLBACK StainAndRepaint(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  HWND saver = gSaverWindow;
  RECT client{};
  ::GetClientRect(saver, &client);
  HDC dc = ::GetDC(saver);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::RedrawWindow(saver, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  for (POINT at : gRepaintPoints) {
    POINT inside = at;
    ::ScreenToClient(saver, &inside);
    const COLORREF c = ::GetPixel(dc, inside.x, inside.y);
    Say("PIXEL %ld,%ld %02X%02X%02X\n", at.x, at.y, GetRValue(c), GetGValue(c), GetBValue(c));
  }
  ::ReleaseDC(saver, dc);
  ::DestroyWindow(saver);
}

int Repaint(const char* file, char** points, int count) {
  LoadPayloadFrom(file, true);
  ResetSettings(gSaverSettings, gPayloadDefaults, true);
  for (int i = 0; i < count; ++i) {
    POINT at{};
    if (std::sscanf(points[i], "%ld,%ld", &at.x, &at.y) == 2) gRepaintPoints.push_back(at);
  }
  auto form = std::make_unique<TScrForm>();
  if (!form->Create()) return 2;
  FullScreenMode = 1;
  form->PrepareFullScreen();
  RunWithCheck(std::move(form), 1500, StainAndRepaint);
  FreePictures();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "preview") == 0) return Preview(argv[2], std::atoi(argv[3]));
  if (argc >= 2 && std::strcmp(argv[1], "guard") == 0) {
    return Guard(argc >= 3 && std::strcmp(argv[2], "free-early") == 0);
  }
  if (argc >= 5 && std::strcmp(argv[1], "guard-timed") == 0) {
    gDecodeMs = DWORD(std::atoi(argv[2]));
    return Guard(false, 2 /* wipe left to right */, std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (argc >= 2 && std::strcmp(argv[1], "refused-area") == 0) return RefusedArea();
  if (argc >= 3 && std::strcmp(argv[1], "repaint") == 0) return Repaint(argv[2], argv + 3, argc - 3);
  if (argc >= 3 && std::strcmp(argv[1], "rules") == 0) return Rules(std::strcmp(argv[2], "full") == 0);
  if (argc >= 2 && std::strcmp(argv[1], "crash") == 0) {
    // Made from the arguments, so the compiler cannot see a null read and trap instead.
    volatile int* nowhere = reinterpret_cast<volatile int*>(uintptr_t(argc - 2));
    return *nowhere;
  }
  return 1;
}
