// The studio's entry: one window, optionally opening the show file named on
// the command line, until it closes.
#include <windows.h>

#include <cstdlib>
#include <memory>

#include "platform/com_apartment_win.h"
#include "platform/form_win.h"
#include "studio/studio_form_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The shell's dialogs and the imaging codecs are COM objects.
  diascope::ComApartment com;
  auto form = std::make_unique<diascope::StudioForm>();
  if (!form->Create()) return 1;
  diascope::StudioForm& studio = *form;
  diascope::SetMainForm(std::move(form));
  studio.Show();
  if (__argc > 1) studio.OpenAtStart(__argv[1]);
  diascope::RunMessageLoop();
  return 0;
}
