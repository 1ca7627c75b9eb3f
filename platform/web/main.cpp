// tamaro.html: the saver in a browser, or with ?dialog its settings dialog.
// The same engine, patterns, shell and dialog as the native programs.
#include <emscripten.h>

#include <memory>
#include <string>

#include "engine/event_log.h"
#include "platform/web/page.h"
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

// The event lines, for tests and the curious: window.tamaroEvents.
EM_JS(void, js_event, (const char* line), { (window.tamaroEvents = window.tamaroEvents || []).push(UTF8ToString(line)); });

std::unique_ptr<tamaro::web::WebSaver> saver;
std::unique_ptr<tamaro::web::WebDialog> dialog;

}  // namespace

int main() {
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
