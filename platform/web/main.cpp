// tamaro.html: the saver in a browser, or with ?dialog its settings dialog.
// The same engine, patterns, shell and dialog as the native programs.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <vector>
#include <string>

#include "dialog/icon.h"
#include "engine/event_log.h"
#include "shell/command_line.h"
#include "platform/web/page.h"
#include "platform/web/rgba.h"
#include "platform/web/web_dialog.h"
#include "platform/web/web_saver.h"

namespace {

EM_JS(char*, js_query, (), {
  const query = window.location.search;
  const n = lengthBytesUTF8(query) + 1;
  const p = _malloc(n);
  stringToUTF8(query, p, n);
  return p;
});

// The page's title says the version; its icon is the program's, drawn here.
EM_JS(void, js_title, (const char* version), { document.title = 'Tamaro ' + UTF8ToString(version); });
EM_JS(void, js_icon, (const std::uint8_t* rgba, int size), {
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = size;
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, size * size * 4);
  canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes), size, size), 0, 0);
  let link = document.querySelector("link[rel='icon']");
  if (!link) {
    link = document.createElement('link');
    link.rel = 'icon';
    document.head.appendChild(link);
  }
  link.href = canvas.toDataURL('image/png');
});

// The event lines, for tests and the curious: window.tamaroEvents.
EM_JS(void, js_event, (const char* line), { (window.tamaroEvents = window.tamaroEvents || []).push(UTF8ToString(line)); });

std::unique_ptr<tamaro::web::WebSaver> saver;
std::unique_ptr<tamaro::web::WebDialog> dialog;

}  // namespace

// The program's icon, its black the page's background.
void ShowIcon() {
  constexpr int kSize = 32;
  tamaro::Surface surface(kSize, kSize, tamaro::ScaleUnit::Points, 72.0);
  tamaro::dialog::DrawIcon(surface);
  std::vector<std::uint8_t> rgba;
  tamaro::web::ToRgba(surface, tamaro::Rect{0, 0, kSize, kSize}, rgba);
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    if (rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0) rgba[i + 3] = 0;  // black is no icon's
  js_icon(rgba.data(), kSize);
}

int main() {
  js_title(std::string(tamaro::kVersion).c_str());
  ShowIcon();
  tamaro::event_log::SetSink([](std::string_view line) { js_event(std::string(line).c_str()); });
  char* query = js_query();
  const tamaro::web::PageRequest request = tamaro::web::ParsePageRequest(query);
  free(query);
  if (request.dialog) {
    dialog = std::make_unique<tamaro::web::WebDialog>();
    dialog->Show();
  } else {
    saver = std::make_unique<tamaro::web::WebSaver>(request);
    saver->Start();
  }
  return 0;
}
