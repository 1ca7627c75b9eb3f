// Small helpers of the Windows front-end: text conversion, twips, fonts,
// the display's DPI and the event log for tests.
#pragma once

// The project's headers come before windows.h, whose RGB macro would
// otherwise rewrite the run time's RGB.
#include <string>
#include <string_view>

#include "shell/saver_session.h"
#include "shell/surface.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace tamaro::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// 1440 twips to the inch.
int TwipsToPixels(double twips, int dpi);

// A GDI font: "ＭＳ Ｐゴシック" (the Japanese character set) at the given
// size in points, for a display of dpi; the caller deletes it.
HFONT MakeFont(double points, bool bold, bool italic, int dpi);

// The DPI of a window's display (per-monitor where the system knows it).
int WindowDpi(HWND window);

// Paints a part of a surface onto a device context.
void PaintSurface(HDC dc, const Surface& surface, const RECT& area);

// Invalidates what changed on a surface since the last call.
void InvalidateChanged(HWND window, Surface& surface, bool erase);

// Lines for tests and diagnostics, written when TAMARO_EVENT_LOG names a file.
void LogEvent(std::string_view line);

// The surface's Print hook through GDI: the saver window's font drawn into
// the surface's picture.
TextHook MakeGdiTextHook();

}  // namespace tamaro::win32
