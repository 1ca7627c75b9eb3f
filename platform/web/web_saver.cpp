#include "platform/web/web_saver.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cmath>
#include <string>
#include <string_view>

#include "engine/test_request.h"
#include "platform/web/rgba.h"
#include "platform/web/titles.h"

namespace tamaro::web {
namespace {

// The canvas's size in pixels, and its size on the page in CSS pixels.
EM_JS(void, js_size_canvas, (int width, int height, double css_width, double css_height), {
  const canvas = document.getElementById('canvas');
  canvas.width = width;
  canvas.height = height;
  canvas.style.width = css_width + 'px';
  canvas.style.height = css_height + 'px';
});

// A rectangle of the picture, 8-bit red, green, blue, alpha, onto the canvas,
// read where it stands in the module's memory (no copy of it first).
EM_JS(void, js_put, (const std::uint8_t* rgba, int x, int y, int width, int height), {
  const canvas = document.getElementById('canvas');
  if (!canvas.tamaroContext) canvas.tamaroContext = canvas.getContext('2d', {alpha: false});
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.tamaroContext.putImageData(new ImageData(bytes, width, height), x, y);
});

EM_JS(void, js_cursor, (int visible), {
  document.getElementById('canvas').style.cursor = visible ? 'default' : 'none';
});

// The hint: the core's picture (8-bit red, green, blue, alpha) on a canvas
// of its own, at its place in CSS pixels.
EM_JS(void, js_show_hint, (const std::uint8_t* rgba, int width, int height, double x, double y, double css_width,
                           double css_height),
      {
        const hint = document.getElementById('hint');
        hint.width = width;
        hint.height = height;
        Object.assign(hint.style, {left: x + 'px', top: y + 'px', width: css_width + 'px', height: css_height + 'px',
                                   display: 'block'});
        const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
        hint.getContext('2d', {alpha: false}).putImageData(new ImageData(new Uint8ClampedArray(bytes), width, height), 0, 0);
      });

EM_JS(void, js_hide_hint, (), { document.getElementById('hint').style.display = 'none'; });

EM_JS(void, js_go, (const char* query), { window.location.search = UTF8ToString(query); });

EM_JS(double, js_random_seed, (), {
  const words = new Uint32Array(2);
  crypto.getRandomValues(words);
  return words[0] * 4294967296 + words[1];
});

EM_JS(double, js_window_width, (), { return window.innerWidth; });
EM_JS(double, js_window_height, (), { return window.innerHeight; });
EM_JS(void, js_stopped, (double frames), { document.title = 'stopped ' + frames; });
// How many displayed frames have passed and how many times the page woke
// the saver, for tests and the curious.
EM_JS(void, js_counts, (double frames, double wakes), {
  window.tamaroFrames = frames;
  window.tamaroWakes = wakes;
});

// The character a key makes, as the hint looks at it: Escape, Enter, Tab
// and Backspace by name, a key that types one character that one, any
// other key none.
char32_t Character(const EmscriptenKeyboardEvent& event) {
  const std::string_view key(event.key);
  if (key == "Escape") return 27;
  if (key == "Enter") return 13;
  if (key == "Tab") return 9;
  if (key == "Backspace") return 8;
  // One UTF-8 character.
  const auto lead = static_cast<unsigned char>(key.empty() ? 0 : key[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (key.empty() || key.size() != length) return 0;
  char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(key[i]) & 0x3F);
  return c;
}

// The canvas takes the picture's changed pieces, each a rectangle of
// ImageData (red first) copied from the surface's pixels.
class CanvasPresenter : public Presenter {
 public:
  // The canvas copies the pixels at once: nothing is held.
  bool Present(const Surface& surface, const ChangedRegion& changed) override {
    for (const Rect& r : changed.rects()) Put(surface, r);
    return false;
  }
  bool Expose(const Surface& surface, const Rect& area) override {
    Put(surface, area);
    return false;
  }

 private:
  void Put(const Surface& surface, const Rect& area) {
    const Rect r = ToRgba(surface, area, rgba_);
    if (!r.empty()) js_put(rgba_.data(), r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  }
  std::vector<std::uint8_t> rgba_;
};

}  // namespace

WebSaver::WebSaver(const PageRequest& request)
    : request_(request),
      wake_([this](double now) {
        screens_.Wake(now);
        const std::int64_t frames = inspect_.frames(0);
        if (inspect_.stopped() && !stop_shown_) {
          stop_shown_ = true;
          js_stopped(static_cast<double>(frames));
        }
        js_counts(static_cast<double>(frames), static_cast<double>(wake_.count()));
      }),
      screens_(static_cast<FrontEnd&>(*this), Settings(request)) {}

ScreensSettings WebSaver::Settings(const PageRequest& request) {
  ScreensSettings settings;
  if (request.first) {
    const std::string asked = TestRequestFor(*request.first);
    settings.test_request = [asked] { return asked; };
  }
  // The seed the address gives, by the seed rule (each run after it one
  // more, as the renderer counts them); else the page's random seeds.
  settings.fixed_seed = request.seed;
  settings.clock_seed = [] { return static_cast<std::uint64_t>(js_random_seed()); };
  settings.stop_frame = request.stop;
  return settings;
}

double WebSaver::Dpr() const { return request_.width ? 1.0 : emscripten_get_device_pixel_ratio(); }

void WebSaver::ReportMonitor() {
  // A size asked for is that many pixels at 96 DPI, as tamaro-render draws;
  // otherwise the window's size in device pixels.
  const double dpr = Dpr();
  const int width = request_.width ? request_.width : std::max(1, int(std::lround(js_window_width() * dpr)));
  const int height = request_.height ? request_.height : std::max(1, int(std::lround(js_window_height() * dpr)));
  const Monitor monitor{1, Rect{0, 0, width, height}, width, height, 96.0, dpr, true};
  screens_.MonitorsChanged({&monitor, 1}, PageWake::PageSeconds());
}

void WebSaver::SizeCanvas(const Monitor& monitor) {
  js_size_canvas(monitor.width, monitor.height, monitor.width / monitor.dpr, monitor.height / monitor.dpr);
}

void WebSaver::Start() {
  ReportMonitor();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebSaver::OnKey);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebSaver::OnMouseMove);
  emscripten_set_click_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebSaver::OnClick);
  if (!request_.width) emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebSaver::OnResize);
  screens_.Show(pointer_, PageWake::PageSeconds());
}

EM_BOOL WebSaver::OnKey(int, const EmscriptenKeyboardEvent* event, void* self) {
  auto& saver = *static_cast<WebSaver*>(self);
  if (saver.ended_ || saver.inspect_.stopped()) return 0;  // the saver takes no key: the browser has it
  const char32_t character = Character(*event);
  saver.screens_.KeyOnSaver(KeyPress{0, character, saver.pointer_, PageWake::PageSeconds()});
  // Escape would stop the page loading (and the change to the dialog page
  // with it); the keys that type are the saver's. Shortcuts stay the
  // browser's.
  return character != 0 && !event->ctrlKey && !event->metaKey;
}

EM_BOOL WebSaver::OnMouseMove(int, const EmscriptenMouseEvent* event, void* self) {
  auto& saver = *static_cast<WebSaver*>(self);
  if (saver.ended_) return 0;
  const double dpr = saver.Dpr();
  saver.pointer_ = Point{int(std::lround(event->clientX * dpr)), int(std::lround(event->clientY * dpr))};
  saver.screens_.PointerOnSaver(PointerMotion{0, saver.pointer_, PageWake::PageSeconds()});
  return 0;
}

// Full screen needs a user's gesture: the first click asks for it.
EM_BOOL WebSaver::OnClick(int, const EmscriptenMouseEvent*, void*) {
  EmscriptenFullscreenChangeEvent state{};
  if (emscripten_get_fullscreen_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && !state.isFullscreen)
    emscripten_request_fullscreen("#canvas", true);
  return 0;
}

EM_BOOL WebSaver::OnResize(int, const EmscriptenUiEvent*, void* self) {
  static_cast<WebSaver*>(self)->ReportMonitor();
  return 0;
}

std::unique_ptr<Presenter> WebSaver::NewPresenter(WindowId, int, int) { return std::make_unique<CanvasPresenter>(); }

TextHook WebSaver::SaverText() { return BakedTextHook(); }

TextHook WebSaver::HintText() { return BakedTextHook(); }

void WebSaver::ShowCursor(bool visible) { js_cursor(visible); }

void WebSaver::ShowHint(WindowId, const Rect& at, const HintPicture& picture) {
  const double dpr = Dpr();
  rgba_.resize(picture.pixels.size() * 4);
  PixelsToRgba(picture.pixels.data(), picture.pixels.size(), rgba_.data());
  js_show_hint(rgba_.data(), picture.width, picture.height, at.x0 / dpr, at.y0 / dpr, picture.width / dpr,
               picture.height / dpr);
}

void WebSaver::CloseHint(WindowId) { js_hide_hint(); }

// Departure: the program ends; a page cannot end itself, so it shows the
// settings dialog.
void WebSaver::EndProgram() {
  ended_ = true;
  wake_.At(kNoWake);
  js_hide_hint();
  js_go("?dialog");
}

}  // namespace tamaro::web
