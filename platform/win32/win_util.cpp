/*
 * Gathers the Win32 services that the saver's windows and message loop share: text conversion,
 * font choice, DPI, a clock, painting and the event log. Painting runs in two halves:
 * InvalidateChanged marks a surface's changed rectangles on the window, and PaintUpdate, called
 * for WM_PAINT, copies those pieces out of the surface through PaintSurface. Text takes another
 * way: the hook from MakeGdiTextHook draws with GDI straight into the caller's pixels, in a font
 * from MakeFont. The font choice, the looked-up DPI functions and the clock's origin are function
 * statics, set on first use and kept until the process ends.
 */
#include "platform/win32/win_util.h"

#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "engine/event_log.h"
#include "shell/saver_window_design.h"

namespace tamaro::win32 {

// The first call measures and the second fills. The length is passed explicitly, so the view needs
// no terminator and none is counted in the result. A zero length is an error to the API, hence the
// early return; a failed measurement gives an empty string.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(std::size_t(std::max(n, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

namespace {

struct UiFont {
  std::wstring face;
  BYTE charset;
};

// The face the saver's windows write in: the designed family where this
// system has it, else its English name, else a Japanese UI face that ships
// with Windows, else the default GUI font, so that no text comes out as
// boxes. Chosen once, by the font enumeration.
const UiFont& ChosenFont() {
  static const UiFont chosen = [] {
    HDC dc = GetDC(nullptr);
    auto have = [dc](const std::wstring& name) {
      // The zeroed structure keeps the name terminated, as at most LF_FACESIZE - 1 characters are
      // copied. DEFAULT_CHARSET matches the face whatever character sets it has.
      LOGFONTW want{};
      want.lfCharSet = DEFAULT_CHARSET;
      name.copy(want.lfFaceName, LF_FACESIZE - 1);
      bool found = false;
      EnumFontFamiliesExW(
          dc, &want,
          [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found_flag) -> int {
            *reinterpret_cast<bool*>(found_flag) = true;
            // Zero stops the enumeration: one match proves the face is there.
            return 0;
          },
          reinterpret_cast<LPARAM>(&found), 0);
      return found;
    };
    UiFont font{L"", SHIFTJIS_CHARSET};
    for (const std::wstring& name : {Wide(form1::kFontFamily), std::wstring(L"MS PGothic"),
                                     std::wstring(L"Yu Gothic UI"), std::wstring(L"Meiryo UI")}) {
      if (have(name)) {
        font.face = name;
        break;
      }
    }
    // The stock font's face may lack Japanese glyphs, so the Shift-JIS charset is dropped along
    // with the named faces.
    if (font.face.empty()) {
      LOGFONTW gui{};
      GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
      font = UiFont{gui.lfFaceName, DEFAULT_CHARSET};
    }
    ReleaseDC(nullptr, dc);
    return font;
  }();
  return chosen;
}

}  // namespace

std::string ChosenFontFace() { return Utf8(ChosenFont().face); }

// The caller owns the font and must delete it, once it is no longer selected into a DC.
HFONT MakeFont(double points, bool bold, bool italic, int dpi) {
  const UiFont& chosen = ChosenFont();
  LOGFONTW font{};
  // A negative height asks for the character height without internal leading, which is what a
  // point size means: 10 points at 96 dpi give 13.33, so -13.
  font.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72.0));
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = italic ? TRUE : FALSE;
  font.lfCharSet = chosen.charset;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  chosen.face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

// GetDpiForWindow is looked up at run time, so the program still loads where user32 lacks it.
// Without it, with a null window or on a zero answer, the screen DC's value serves, and 96 if that
// is not positive.
int WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get_dpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi && window) {
    if (const UINT dpi = get_dpi(window)) return int(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int MonitorDpi(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto get_dpi = [] {
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore ? reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
  }();
  UINT x = 0, y = 0;
  if (get_dpi && monitor && get_dpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y) == S_OK && y > 0) return int(y);
  return WindowDpi(nullptr);
}

// Counts from the first call in this process, so values compare only within it. The origin is read
// before the current count, which keeps the first result from being negative. With 10,000,000
// ticks a second, 25,000,000 ticks make 2.5.
double MonotonicSeconds() {
  static const auto start = [] {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
  }();
  static const auto frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart - start) / double(frequency);
}

void PaintSurface(HDC dc, const Surface& surface, const RECT& area) {
  const Rect c = Rect{area.left, area.top, area.right, area.bottom}.ClippedTo(surface.width(), surface.height());
  if (c.empty()) return;
  const int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = surface.width();
  info.bmiHeader.biHeight = -surface.height();  // rows top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Only the rows asked for: the first scan line given is row y0.
  const std::uint32_t* rows = surface.pixels() + std::size_t(y0) * std::size_t(surface.width());
  info.bmiHeader.biHeight = -(y1 - y0);
  // Rows are handed over at full surface width, so x0 is also the source column, while the source
  // row is 0 because the pointer already stands at y0. For rows 100 to 150 of a 1920-wide surface
  // it starts 192,000 pixels in and 50 lines are given.
  SetDIBitsToDevice(dc, x0, y0, DWORD(x1 - x0), DWORD(y1 - y0), x0, 0, 0, UINT(y1 - y0), rows, &info,
                    DIB_RGB_COLORS);
}

void InvalidateChanged(HWND window, Surface& surface, bool erase) {
  const ChangedRegion changed = surface.TakeChangedRegion();
  for (const Rect& r : changed.rects()) {
    const RECT area{r.x0, r.y0, r.x1, r.y1};
    InvalidateRect(window, &area, erase ? TRUE : FALSE);
  }
}

void PaintUpdate(HWND window, const Surface& surface) {
  // The update region's own rectangles, read before BeginPaint empties it:
  // scattered drawing goes out as its pieces, not as the box around them.
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  std::vector<RECT> pieces;
  // Only a region of several rectangles needs taking apart; a simple one equals its bounding box.
  if (update && GetUpdateRgn(window, update, FALSE) == COMPLEXREGION) {
    const DWORD size = GetRegionData(update, 0, nullptr);
    std::vector<std::byte> data(size);
    auto* region = reinterpret_cast<RGNDATA*>(data.data());
    // Beyond 64 rectangles the list stays empty and the box is painted in one copy instead.
    if (size >= sizeof(RGNDATAHEADER) && GetRegionData(update, size, region) == size && region->rdh.nCount <= 64) {
      const auto* rects = reinterpret_cast<const RECT*>(region->Buffer);
      pieces.assign(rects, rects + region->rdh.nCount);
    }
  }
  if (update) DeleteObject(update);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // BeginPaint clips the DC to the update region, so even the whole box changes only invalid
  // pixels.
  if (pieces.empty()) pieces.push_back(ps.rcPaint);
  for (const RECT& piece : pieces) PaintSurface(dc, surface, piece);
  EndPaint(window, &ps);
}

// Empty for a notice about another setting or one too short to hold a DWORD, so callers can tell
// "not about the display" from "off". A dimmed display counts as seen.
std::optional<bool> ConsoleDisplaySeen(const POWERBROADCAST_SETTING& setting) {
  if (!IsEqualGUID(setting.PowerSetting, kConsoleDisplayState) || setting.DataLength < sizeof(DWORD)) return std::nullopt;
  DWORD state = 0;
  std::memcpy(&state, setting.Data, sizeof state);
  return state != 0;  // 0 off, 1 on, 2 dimmed
}

void OpenEventFile() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"TAMARO_EVENT_LOG", path, MAX_PATH);
  // Zero means unset or empty; MAX_PATH or more means the path did not fit and the buffer can't be
  // used.
  if (n == 0 || n >= MAX_PATH) return;
  // A plain file only: a link or junction planted in its place is opened
  // as itself and refused, never followed.
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    CloseHandle(file);
    return;
  }
  // The sink keeps using the handle, so it stays open on this path. Append-only access puts each
  // write at the file's end, and the newline goes out in the same write as its line, so copies of
  // the program sharing the file don't overwrite each other.
  event_log::SetSink([file](std::string_view line) {
    std::string text(line);
    text += '\n';
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
  });
}

TextHook MakeGdiTextHook() { return MakeGdiTextHook(form1::kFontPoints, false, form1::kFontItalic); }

TextHook MakeGdiTextHook(double points, bool bold, bool italic) {
  return [points, bold, italic](const TextRequest& req) -> TextResult {
    HDC dc = CreateCompatibleDC(nullptr);
    // Turns the scale back into dpi for MakeFont: 1.3333 pixels per point give 96.
    const int dpi = static_cast<int>(std::lround(req.pixels_per_point * 72.0));
    HFONT font = MakeFont(points, bold, italic, dpi);
    HGDIOBJ old_font = SelectObject(dc, font);
    const std::wstring text = Wide(req.text);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    // Italic glyphs lean past their advance: the picture under the text is
    // taken that much wider.
    const int w = std::max<int>(1, extent.cx + metrics.tmHeight / 2), h = std::max<int>(1, metrics.tmHeight);
    // The reported box leaves out the extra lean width: an extent of 100 with a height of 20 works
    // on 110 columns but reports 100. If no DIB can be made, this measurement is still returned
    // and the picture stays as it was.
    TextResult result{int(metrics.tmHeight), Rect{req.x, req.y, req.x + std::max<int>(1, extent.cx), req.y + h}};

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && bits) {
      auto* line = static_cast<std::uint32_t*>(bits);
      // The picture under the text goes into the DIB, the text onto it, and
      // the DIB back into the picture.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int px = req.x + x, py = req.y + y;
          // The text is drawn transparently, so its smoothed edges blend with these copied pixels.
          // Places past the picture's right or bottom edge get black and are not copied back.
          line[std::size_t(y) * w + x] =
              (px < req.width && py < req.height) ? req.pixels[std::size_t(py) * req.width + px] : 0;
        }
      HGDIOBJ old_bitmap = SelectObject(dc, dib);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ToColorRef(req.colour));
      TextOutW(dc, 0, 0, text.c_str(), int(text.size()));
      // GDI may batch drawing; the DIB's memory can be read directly only after the flush.
      GdiFlush();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int px = req.x + x, py = req.y + y;
          // GDI text output doesn't maintain the top byte, so each pixel is made opaque again on
          // its way back.
          if (px < req.width && py < req.height)
            req.pixels[std::size_t(py) * req.width + px] = 0xFF000000u | line[std::size_t(y) * w + x];
        }
      // A bitmap or font can't be properly deleted while selected into a DC, so the old objects go
      // back first.
      SelectObject(dc, old_bitmap);
      DeleteObject(dib);
    }
    SelectObject(dc, old_font);
    DeleteObject(font);
    DeleteDC(dc);
    return result;
  };
}

}  // namespace tamaro::win32
