// Program entry: picks the run mode, loads what it needs, creates its one window
// and runs the message loop until that window closes.
#include <windows.h>

#include <memory>
#include <string>

#include "main/run_mode.h"
#include "payload/blob_res.h"
#include "platform/application_win.h"
#include "platform/exception.h"
#include "platform/form_win.h"
#include "platform/module_path.h"
#include "saver/scr_form_win.h"
#include "settings/conf_form_win.h"
#include "settings/passwd_form_win.h"
#include "settings/settings_win.h"
#include "setup/setup_form_win.h"

namespace diascope {

namespace {

// Creates the mode's window, lets `prepare` set it up for the mode, makes it
// the main window and shows it. When `prepare` fails the window goes unshown.
template <typename F, typename Prepare>
bool ShowModeWindow(std::unique_ptr<F> form, Prepare prepare) {
  if (!form->Create()) return false;
  if (!prepare(*form)) return false;
  Form& shown = *form;
  SetMainForm(std::move(form));
  shown.Show();
  return true;
}

// Shows a dialog as the main window, a child of `parent` when given.
bool ShowMainForm(std::unique_ptr<Form> form, HWND parent) {
  return ShowModeWindow(std::move(form), [parent](Form& f) {
    if (parent) f.SetParentWindow(parent);
    return true;
  });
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

bool ShowFullScreenSaver() {
  return ShowModeWindow(std::make_unique<TScrForm>(), [](TScrForm& form) {
    FullScreenMode = 1;
    form.PrepareFullScreen();
    return true;
  });
}

// The preview goes only into the window named on the command line: the one in
// front is some other program, which it would cover and which no input could
// free. Without an area to attach to, the run ends.
bool ShowPreview(HWND area) {
  if (!area) return false;
  return ShowModeWindow(std::make_unique<TScrForm>(),
                        [area](TScrForm& form) { return form.PrepareInPreviewArea(area); });
}

// Returns true when a window was created; the caller then runs the message loop.
bool StartRunMode() {
  const RunModeChoice choice = ChooseRunMode(ModuleFileName(), ::GetCommandLineA());
  const HWND foreground = ::GetForegroundWindow();
  if (!choice.mode) return false;

  HWND named = reinterpret_cast<HWND>(static_cast<uintptr_t>(choice.window_number));
  if (choice.window_number == 0 || !::IsWindow(named)) named = nullptr;
  const HWND parent = named ? named : foreground;

  if (!LoadForMode(ProfileFor(*choice.mode))) return false;
  if (*choice.mode == RunMode::Configuration) {
    return ShowMainForm(std::make_unique<TConfForm>(ProgramSettings(), gShowOptions.motion),
                        choice.parented ? parent : nullptr);
  }
  if (*choice.mode == RunMode::ChangePassword) {
    return ShowMainForm(std::make_unique<TPasswdForm>(ProgramSettings()), parent);
  }
  if (*choice.mode == RunMode::FullScreen) return ShowFullScreenSaver();
  if (*choice.mode == RunMode::Preview) return ShowPreview(named);
  if (*choice.mode == RunMode::Installer) {
    return ShowMainForm(std::make_unique<TSetupForm>(gTitlePicture.get(), gSaverName), nullptr);
  }
  return false;
}

}  // namespace
}  // namespace diascope

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  diascope::InitializeApplication("Screen Saver");
  if (diascope::StartRunMode()) {
    diascope::RunMessageLoop();
  }
  diascope::FreePictures();
  return 0;
}
