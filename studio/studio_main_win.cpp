// The studio's entry: one window, optionally opening the show file named on
// the command line, until it closes.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/com_apartment_win.h"
#include "platform/form_win.h"
#include "studio/studio_form_win.h"
#include "tools/lib/console.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The shell's dialogs and the imaging codecs are COM objects.
  diascope::ComApartment com;
  auto form = std::make_unique<diascope::StudioForm>();
  if (!form->Create()) return 1;
  diascope::StudioForm& studio = *form;
  diascope::SetMainForm(std::move(form));
  studio.Show();
  // Wide, so that a show file's name reaches the studio whatever the system's
  // ANSI code page can hold.
  const std::vector<std::string> arguments = diascope::ProgramArguments(0, nullptr);
  if (arguments.size() >= 2 && !arguments[1].empty()) studio.OpenAtStart(arguments[1]);
  diascope::RunMessageLoop();
  return 0;
}
