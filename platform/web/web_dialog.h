// The settings dialog as a page (tamaro.html?dialog), built from the control
// table; its rules live in the dialog session. Its corner animation draws
// on a canvas under the controls.
#pragma once

#include <emscripten/html5.h>

#include <memory>
#include <string>

#include "dialog/dialog_session.h"
#include "platform/web/page_wake.h"

namespace tamaro::web {

class WebDialog : private dialog::DialogFrontEnd {
 public:
  WebDialog();
  void Show();
  // The page's buttons.
  void TestButton(int index) { session_->TestButton(index); }
  void Ok() { session_->Ok(); }
  void Focused(const std::string& name) { session_->Focused(name); }

 private:
  void ShowFrameCaption(std::string_view caption) override;
  void HideDialog() override;
  void ShowSaver() override;
  void EndProgram() override;
  void WakeAt(double at) override { wake_.At(at); }
  void Wake(double now);

  PageWake wake_{[this](double now) { Wake(now); }};
  std::unique_ptr<dialog::DialogSession> session_;
};

}  // namespace tamaro::web
