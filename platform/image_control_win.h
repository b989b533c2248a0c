#pragma once
// A child window that shows a copy of a picture at the picture's own size
// (scaled as the dialogs are on a screen above 96 DPI), centred in the window
// and cut at its edges; the rest is the button face.
#include <windows.h>

namespace diascope {

class Picture;

// The window class; registered on first use. False when registering failed.
const char* ImageControlClass();

// Decodes the picture when needed and shows a copy of its pixels. A picture
// that cannot be decoded shows nothing; false then.
bool SetImageControlPicture(HWND control, Picture& picture);

// A pixel pane shows pixels exactly as given, one screen pixel each, centred
// on black: what it shows can be compared with the pixels it was handed.
struct Image;
const char* PixelPaneClass();
// Shows a copy of `pixels` (an empty image shows black).
void SetPanePixels(HWND pane, const Image& pixels);
// The pane's client size in pixels.
SIZE PaneSize(HWND pane);

}  // namespace diascope
