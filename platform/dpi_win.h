#pragma once
// The DPI the program draws its dialogs for. The program declares itself
// aware of each monitor's DPI in its manifest, so the system leaves the
// scaling to it; systems older than the per-window calls give their one DPI.
#include <windows.h>

namespace diascope {

// The DPI of the primary monitor at sign-in, which new windows start with.
int SystemDpi();
// The DPI of the monitor the window is on.
int WindowDpi(HWND window);
// AdjustWindowRectEx with the frame and caption of that DPI.
void AdjustOuterRectForDpi(RECT& rect, DWORD style, DWORD ex_style, int dpi, bool menu = false);

}  // namespace diascope
