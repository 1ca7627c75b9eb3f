// Small helpers of the Windows front-end: text conversion, twips, fonts,
// the display's DPI and the event log for tests.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h's RGB macro takes red first but packs blue high; the run time's
// RGB (surface/numbers.h) packs red high. Colours cross to GDI through
// ToColorRef only.
#undef RGB

#include <optional>
#include <string>
#include <string_view>

#include "surface/surface.h"

namespace tamaro::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// A colour as GDI takes it, and back.
constexpr COLORREF ToColorRef(Colour c) {
  return COLORREF((c >> 16) & 0xFF) | (COLORREF((c >> 8) & 0xFF) << 8) | (COLORREF(c & 0xFF) << 16);
}
constexpr Colour FromColorRef(COLORREF c) {
  return (Colour(c & 0xFF) << 16) | (Colour((c >> 8) & 0xFF) << 8) | Colour((c >> 16) & 0xFF);
}

// A GDI font in the saver's font family (the Japanese character set), or
// the nearest face this system has, at the given size in points, for a
// display of dpi; the caller deletes it.
HFONT MakeFont(double points, bool bold, bool italic, int dpi);
// The face every font of the saver and the dialog is made in (UTF-8): the
// saver's Japanese face where the system has it, else the nearest there is.
std::string ChosenFontFace();

// The DPI of a window's display, and of a monitor (per monitor where the
// system knows it).
int WindowDpi(HWND window);
int MonitorDpi(HMONITOR monitor);

// Seconds on the performance counter since the program started.
double MonotonicSeconds();

// Paints a part of a surface onto a device context.
void PaintSurface(HDC dc, const Surface& surface, const RECT& area);

// Invalidates what changed on a surface since the last call, piece by piece.
void InvalidateChanged(HWND window, Surface& surface, bool erase);

// Handles WM_PAINT of a window that shows a surface: paints each piece of
// the update region.
void PaintUpdate(HWND window, const Surface& surface);

// The console display's state as a power-setting notice says it: off is
// seen by nobody, on and dimmed are seen. None for a notice of another
// setting, or one too short to say.
std::optional<bool> ConsoleDisplaySeen(const POWERBROADCAST_SETTING& setting);
// The console display state's setting.
inline constexpr GUID kConsoleDisplayState{0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// The event lines go to the file TAMARO_EVENT_LOG names, if any.
void OpenEventFile();

// The surface's Print hook through GDI: the saver window's font (or the one
// given) drawn into the surface's picture; it says the box of the text's
// advance.
TextHook MakeGdiTextHook();
TextHook MakeGdiTextHook(double points, bool bold, bool italic);

}  // namespace tamaro::win32
