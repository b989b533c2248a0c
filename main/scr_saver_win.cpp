// Program entry: picks the run mode, loads what it needs, creates its one window
// and runs the message loop until that window closes.
#include <windows.h>

#include <memory>
#include <string>

#include "main/run_mode.h"
#include "payload/blob_res.h"
#include "platform/exception.h"
#include "platform/form_win.h"
#include "platform/module_path.h"
#include "settings/conf_form_win.h"
#include "settings/passwd_form_win.h"
#include "settings/settings_win.h"

namespace diascope {

// 1 only in the full-screen run; set before the saver window is first shown.
volatile uint8_t FullScreenMode = 0;

namespace {

// The program's main window; the message loop ends when it closes.
std::unique_ptr<Form> gMainForm;

// Shows a settings dialog as the main window, a child of `parent` when given.
bool ShowMainForm(std::unique_ptr<Form> form, HWND parent) {
  if (!form->Create()) return false;
  form->MakeMainForm();
  if (parent) form->SetParentWindow(parent);
  form->Show();
  gMainForm = std::move(form);
  return true;
}

void ShowLoadError(const std::string& message) {
  ::MessageBoxA(nullptr, message.c_str(), "Error", MB_TASKMODAL | MB_ICONERROR);
}

bool LoadForMode(LoadProfile profile) {
  try {
    LoadPayload(profile == LoadProfile::SlideShowProfile);
    if (profile != LoadProfile::InstallerProfile) LoadSettings();
  } catch (const Exception& e) {
    ShowLoadError(e.Message());
    return false;
  } catch (const std::exception& e) {
    // Out of memory and the like: reported as any load failure, never a crash.
    ShowLoadError(e.what());
    return false;
  }
  return true;
}

// Returns true when a window was created; the caller then runs the message loop.
bool StartRunMode() {
  const RunModeChoice choice = ChooseRunMode(ModuleFileName(), ::GetCommandLineA());
  const HWND foreground = ::GetForegroundWindow();
  if (!choice.mode) return false;

  HWND parent = foreground;
  const HWND named = reinterpret_cast<HWND>(static_cast<uintptr_t>(choice.window_number));
  if (choice.window_number != 0 && ::IsWindow(named)) parent = named;

  if (!LoadForMode(ProfileFor(*choice.mode))) return false;
  if (*choice.mode == RunMode::Configuration) {
    return ShowMainForm(std::make_unique<TConfForm>(ProgramSettings()),
                        choice.parented ? parent : nullptr);
  }
  if (*choice.mode == RunMode::ChangePassword) {
    return ShowMainForm(std::make_unique<TPasswdForm>(ProgramSettings()), parent);
  }
  // The mode windows come with the dialogs and the saver window; until a mode has
  // its window the run ends after loading.
  return false;
}

}  // namespace
}  // namespace diascope

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (diascope::StartRunMode()) {
    diascope::RunMessageLoop();
  }
  diascope::FreePictures();
  return 0;
}
