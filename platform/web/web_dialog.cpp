/*
 * Builds the settings dialog out of page elements and passes events between them and the dialog
 * session. Show makes the elements from the control table, then starts the session. Clicks and
 * focus changes come back through the exported C functions at the end, which find the object
 * through one global pointer. The session answers through the front-end overrides, and each wake
 * copies the changed parts of its surface to the corner canvas. Leaving the dialog means loading
 * the page again with another query.
 */
#include "platform/web/web_dialog.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <vector>

#include "dialog/controls.h"
#include "engine/test_request.h"
#include "platform/web/rgba.h"

namespace tamaro::web {
namespace {

// The dialog's face: the colour of a dialog's buttons and background.
constexpr Colour kFace = 0xF0F0F0;
// The page lays the dialog out at 96 CSS pixels to the inch.
constexpr double kDpi = 96;

// Setting a canvas's width or height clears it, so this must run before the first corner pixels
// are put.
EM_JS(void, js_dialog_size, (int width, int height, const char* caption), {
  const dialog = document.getElementById('dialog');
  Object.assign(dialog.style, {width: width + 'px', height: height + 'px', display: 'block'});
  document.getElementById('dialog-caption').textContent = UTF8ToString(caption);
  document.title = UTF8ToString(caption);
  document.getElementById('canvas').style.display = 'none';
  const corner = document.getElementById('corner');
  corner.width = width;
  corner.height = height;
});

// kind: 0 label, 1 frame, 2 test button, 3 credit, 4 text box, 5 OK.
EM_JS(void, js_dialog_control, (int kind, const char* name, int index, const char* text, int x, int y, int width,
                                int height, double font_pixels, int bold, int right),
      {
        const tags = ['div', 'fieldset', 'button', 'div', 'input', 'button'];
        const element = document.createElement(tags[kind]);
        element.id = UTF8ToString(name);
        const content = UTF8ToString(text);
        if (kind == 1) {
          const legend = document.createElement('legend');
          // A fixed id, because js_frame_caption looks the legend up by it later.
          legend.id = 'Frame1-caption';
          legend.textContent = content;
          element.appendChild(legend);
        } else if (kind == 4) {
          element.value = content;
          element.readOnly = true;
          // Keeps the read-only box out of the tab order; a click can still focus it.
          element.tabIndex = -1;
        } else {
          element.textContent = content;
        }
        element.className = 'control kind' + kind;
        Object.assign(element.style, {left: x + 'px', top: y + 'px', width: width + 'px', height: height + 'px',
                                      fontSize: font_pixels + 'px', fontWeight: bold ? 'bold' : 'normal',
                                      textAlign: right ? 'right' : (kind == 2 || kind == 5) ? 'center' : 'left'});
        if (kind == 2) element.onclick = () => Module._tamaro_dialog_test(index);
        if (kind == 5) element.onclick = () => Module._tamaro_dialog_ok();
        if (kind == 2 || kind == 5) {
          // The name crosses into the module as a zero-terminated UTF-8 copy on its heap, hence
          // the extra byte. It is freed as soon as the call returns, so the receiver must not keep
          // the pointer.
          element.onfocus = () => {
            const n = lengthBytesUTF8(element.id) + 1;
            const p = _malloc(n);
            stringToUTF8(element.id, p, n);
            Module._tamaro_dialog_focus(p);
            _free(p);
          };
        }
        document.getElementById('dialog').appendChild(element);
      });

// Elements are found by id, so the controls must already be on the page.
EM_JS(void, js_dialog_focus_order, (const char* first), { document.getElementById(UTF8ToString(first)).focus(); });
EM_JS(void, js_dialog_tab, (const char* name, int order), {
  document.getElementById(UTF8ToString(name)).tabIndex = order;
});

EM_JS(void, js_frame_caption, (const char* caption), {
  document.getElementById('Frame1-caption').textContent = UTF8ToString(caption);
});

// The inner array is only a view of the module's memory; the second one copies it, so the
// ImageData has its own bytes. The rectangle's rows must be packed without gaps.
EM_JS(void, js_corner_put, (const std::uint8_t* rgba, int x, int y, int width, int height), {
  const corner = document.getElementById('corner');
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  corner.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes), width, height), x, y);
});

EM_JS(void, js_hide_dialog, (), { document.getElementById('dialog').style.display = 'none'; });
// Changing the query loads the page anew, which ends this run of the module. An empty query leaves
// the plain address.
EM_JS(void, js_go_dialog, (const char* query), { window.location.search = UTF8ToString(query); });

// The exported functions get no object from the page and reach the dialog through this; null until
// one is constructed.
WebDialog* the_dialog = nullptr;

}  // namespace

WebDialog::WebDialog() {
  the_dialog = this;
  // The session is made in the body, when wake_ already exists, because WakeAt uses it.
  session_ = std::make_unique<dialog::DialogSession>(static_cast<dialog::DialogFrontEnd&>(*this), kDpi, 1.0, kFace);
}

// The order matters: elements first, then their tab order, then the session's start and the first
// focus, which can call back into Focused.
void WebDialog::Show() {
  // A twip is 1/1440 inch, so at 96 DPI one pixel is 15 twips.
  js_dialog_size(TwipsToPixels(dialog::kClientWidthTwips, kDpi),
                 TwipsToPixels(dialog::kClientHeightTwips, kDpi), std::string(dialog::kCaption).c_str());
  for (const dialog::Control& c : dialog::kControls) {
    const dialog::PixelRect at = dialog::PixelsOf(c, kDpi);
    const dialog::Font font = dialog::FontOf(c);
    // The kind's number indexes the tag list in js_dialog_control, so the two must keep the same
    // order. A point is 1/72 inch: 9 points become 12 pixels. The temporary strings add the
    // terminating zero and live until the call returns.
    js_dialog_control(static_cast<int>(c.kind), std::string(c.name).c_str(), c.index, std::string(c.text).c_str(), at.x,
                      at.y, at.width, at.height, font.points * kDpi / 72.0, font.bold, c.align == dialog::Align::Right);
  }
  // Tab indices start at 1, as 0 would put a control after all those with a positive index.
  for (std::size_t i = 0; i < dialog::kFocusOrder.size(); ++i)
    js_dialog_tab(std::string(dialog::kFocusOrder[i]).c_str(), static_cast<int>(i + 1));
  session_->Shown();
  js_dialog_focus_order(std::string(dialog::kFocusOrder[0]).c_str());
  // Showing the page is the dialog's activation: the corner zone follows
  // its size (the page has no border).
  session_->Activated(TwipsToPixels(dialog::kClientWidthTwips, kDpi),
                      TwipsToPixels(dialog::kClientHeightTwips, kDpi), PageWake::PageSeconds());
}

void WebDialog::Wake(double now) {
  // The session draws first and its result sets the next wake; the changed region is taken
  // afterwards, so it includes what this wake drew.
  wake_.At(session_->Wake(now));
  Surface& surface = session_->surface();
  const ChangedRegion changed = surface.TakeChangedRegion();
  std::vector<std::uint8_t> rgba;
  for (const Rect& area : changed.rects()) {
    const Rect r = ToRgba(surface, area, rgba);
    // The clipped rectangle gives the place, not the area asked for: an area starting at x = -5
    // has its first pixel at x = 0.
    if (!r.empty()) js_corner_put(rgba.data(), r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  }
}

void WebDialog::ShowFrameCaption(std::string_view caption) { js_frame_caption(std::string(caption).c_str()); }

void WebDialog::HideDialog() { js_hide_dialog(); }

// A test button: the saver page, with the pattern the request asks for.
void WebDialog::ShowSaver() {
  // The request travels as a mode number in the address, as nothing in memory outlives the page
  // load; the saver page turns it back into a request.
  js_go_dialog(("?first=" + std::to_string(TestRequestMode(session_->test_request()))).c_str());
}

// Departure: OK and the close box end the program; a page cannot end
// itself, so it goes back to the saver.
void WebDialog::EndProgram() { js_go_dialog(""); }

}  // namespace tamaro::web

extern "C" {
// Only JavaScript calls this, so it needs the mark that keeps it in the build and exports it with
// a leading underscore. Without a dialog it does nothing.
EMSCRIPTEN_KEEPALIVE void tamaro_dialog_test(int index) {
  if (tamaro::web::the_dialog) tamaro::web::the_dialog->TestButton(index);
}
EMSCRIPTEN_KEEPALIVE void tamaro_dialog_ok() {
  if (tamaro::web::the_dialog) tamaro::web::the_dialog->Ok();
}
EMSCRIPTEN_KEEPALIVE void tamaro_dialog_focus(const char* name) {
  // The name becomes a std::string here, a copy that lasts through the call.
  if (tamaro::web::the_dialog) tamaro::web::the_dialog->Focused(name);
}
}
