// The studio's entry: one window, optionally opening the show file named on
// the command line, until it closes.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "platform/com_apartment_win.h"
#include "platform/form_win.h"
#include "platform/wide_text_win.h"
#include "studio/studio_form_win.h"

namespace {

struct LocalFreer {
  void operator()(LPWSTR* block) const { ::LocalFree(block); }
};

// The first argument as given, wide: a show file's name whatever the system's
// ANSI code page can hold. Empty when there is none.
std::string ShowFileArgument() {
  // https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-commandlinetoargvw
  int count = 0;
  std::unique_ptr<LPWSTR, LocalFreer> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!arguments || count < 2) return std::string();
  return diascope::Utf8FromWide(arguments.get()[1]);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The shell's dialogs and the imaging codecs are COM objects.
  diascope::ComApartment com;
  auto form = std::make_unique<diascope::StudioForm>();
  if (!form->Create()) return 1;
  diascope::StudioForm& studio = *form;
  diascope::SetMainForm(std::move(form));
  studio.Show();
  const std::string show = ShowFileArgument();
  if (!show.empty()) studio.OpenAtStart(show);
  diascope::RunMessageLoop();
  return 0;
}
