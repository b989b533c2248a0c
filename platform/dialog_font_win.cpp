#include "platform/dialog_font_win.h"

#include "platform/dpi_scale.h"


namespace diascope {

namespace {

// The designed face is a raster font made for 96 and 120 DPI; its TrueType
// twin and the system's dialog face stand in at other sizes.
constexpr const char* kFaces[] = {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma"};

// https://learn.microsoft.com/windows/win32/api/wingdi/nf-wingdi-createfonta
HFONT CreateFace(int height, const char* face) {
  return ::CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// The face the system matched for the font.
bool MatchesFace(HFONT font, const char* face) {
  char matched[LF_FACESIZE] = {};
  HDC screen = ::GetDC(nullptr);
  if (!screen) return false;
  HGDIOBJ old = ::SelectObject(screen, font);
  ::GetTextFaceA(screen, LF_FACESIZE, matched);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  return lstrcmpiA(matched, face) == 0;
}

}  // namespace

HFONT CreateDialogFont(int designed_height, int dpi, const std::function<bool(HFONT)>& fits) {
  const int height = ScaleToDpi(designed_height, dpi);
  if (dpi == kDesignDpi) return CreateFace(height, kFaces[0]);
  HFONT font = nullptr;
  const char* face = kFaces[0];
  for (const char* candidate : kFaces) {
    font = CreateFace(height, candidate);
    if (font && MatchesFace(font, candidate)) {
      face = candidate;
      break;
    }
    if (font) ::DeleteObject(font);
    font = nullptr;
  }
  if (!font) font = CreateFace(height, face);  // whatever the system puts in its place
  // A wider stand-in shrinks until the designed widths hold its texts again,
  // but stays readable.
  for (int smaller = height - 1; font && smaller >= height * 2 / 3 && !fits(font);
       --smaller) {
    ::DeleteObject(font);
    font = CreateFace(smaller, face);
  }
  return font;
}

}  // namespace diascope
