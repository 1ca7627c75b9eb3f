// The Windows front-end's reading of the console display's power-setting
// notice, in the system's own shape (POWERBROADCAST_SETTING with its data
// after it), run under Wine by wine_test.sh. Prints one line per
// case and ends with the count; status 1 if any case fails.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/win32/win_util.h"

namespace {

std::vector<unsigned char> Notice(const GUID& setting, DWORD length, DWORD value) {
  std::vector<unsigned char> bytes(sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD));
  auto* notice = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes.data());
  notice->PowerSetting = setting;
  notice->DataLength = length;
  std::memcpy(notice->Data, &value, sizeof value);
  return bytes;
}

}  // namespace

int main() {
  struct Case {
    const char* name;
    GUID setting;
    DWORD length, value;
    std::optional<bool> seen;
  };
  const GUID other{0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};  // the away mode
  const Case cases[] = {
      {"display off", tamaro::win32::kConsoleDisplayState, sizeof(DWORD), 0, false},
      {"display on", tamaro::win32::kConsoleDisplayState, sizeof(DWORD), 1, true},
      {"display dimmed", tamaro::win32::kConsoleDisplayState, sizeof(DWORD), 2, true},
      {"a notice too short", tamaro::win32::kConsoleDisplayState, 0, 0, std::nullopt},
      {"another setting", other, sizeof(DWORD), 0, std::nullopt},
  };
  int failed = 0;
  for (const Case& c : cases) {
    const std::vector<unsigned char> bytes = Notice(c.setting, c.length, c.value);
    const std::optional<bool> seen =
        tamaro::win32::ConsoleDisplaySeen(*reinterpret_cast<const POWERBROADCAST_SETTING*>(bytes.data()));
    const bool ok = seen == c.seen;
    failed += ok ? 0 : 1;
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", c.name);
  }
  std::printf("%d passed, %d failed\n", int(std::size(cases)) - failed, failed);
  return failed ? 1 : 0;
}
