// What the command line asks the program to do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamaro {

enum class StartAction {
  RunSaver,    // "/s", "/S"
  ShowConfig,  // "/c", "/C", the empty line; also "/c:N" and "/c N"
  EndAtOnce,   // a preview request: anything that begins with "/p" or "/P"
  DrawInto,    // "--root" or "--window-id ID": a screen-saver daemon's hack
  ShowHelp,    // "--help" or "-h": the usage on standard output
  ShowVersion, // "--version": the version on standard output
  WaitForIdle, // "--idle TIME" or "--idle=TIME" (with " --lock" after it: lock then):
               // start the saver whenever the session is idle
  Lock,        // "--lock": lock the session behind the saver until the user's password
  Unknown,     // any other line
};

// The dispatch table. "/s" and "/S" match only as the whole line. The
// settings page of a screen-saver host sends "/c:N" or "/c N" (N its window
// number); those open the dialog as "/c" does. A line that matches nothing
// ends the program rather than leaving an invisible process behind.
// `in_daemon_window`: the screen-saver daemon named a window for us
// (XSCREENSAVER_WINDOW); then the empty line draws there.
StartAction Dispatch(std::string_view line, bool in_daemon_window = false);

// The TIME of "--idle TIME" or "--idle=TIME" (empty for "--idle" alone),
// without the " --lock" after it; IdleTimeSetting reads it.
std::string_view IdleArgument(std::string_view line);
// Whether "--idle TIME --lock" asks for the lock when the session is idle.
bool IdleLocks(std::string_view line);

// What idle start's own error lines (the waiting program's) begin with: the saver it runs writes to
// the same output, and says "tamaro: ".
inline constexpr std::string_view kIdleSpeaker = "tamaro --idle: ";

// The longest idle time the mode takes: a day.
inline constexpr std::uint32_t kLongestIdleSeconds = 24 * 60 * 60;

// The idle time "--idle TIME" gives, in seconds: a whole number of seconds,
// or of minutes or hours with "m" or "h" after it ("600", "600s", "10m",
// "1h"), from 1 s to a day. None for anything else.
std::optional<std::uint32_t> IdleTimeSetting(std::string_view text);


// The window that "/c:N" or "/c N" names: the settings page that asks for
// the dialog as its child. None for any other line, for 0, or for a number
// past 64 bits.
std::optional<std::uint64_t> SettingsWindow(std::string_view line);

// The window a hack line asks to draw into: for "-window-id ID" that ID
// (decimal, or hex after 0x); for "-root" (and the empty line the daemon
// starts us with) the window named by the daemon's environment
// (`environment_window`, XSCREENSAVER_WINDOW's value, hex or decimal), else
// 0, the root window. One dash or two, either after "-window". None when the
// line or the number is not a window's.
std::optional<std::uint64_t> HackTarget(std::string_view line, std::string_view environment_window);

// The seed that TAMARO_SEED's value asks every run to start from (for
// benchmarks and tests): a plain decimal number within 64 bits; none for
// anything else, and the seed then comes from the clock.
std::optional<std::uint64_t> SeedSetting(std::string_view text);

// The one-copy rule, the same on every front-end: a copy started while
// another runs on the same display ends at once with status 0; where the
// check cannot be made the saver runs without it. Either is said in the
// event log. True when this copy goes on.
enum class CopyCheck { OnlyCopy, AnotherRuns, CannotCheck };
bool GoesOnAfter(CopyCheck check);

// The command-line text from the arguments after the program's name, joined
// by single blanks, as a host's command line reads.
std::string CommandLineText(const std::vector<std::string>& args);

// What a message quotes of a text the user gave: the text itself when it is
// short, else its first bytes (cut between characters) and how long it was,
// so that a huge argument does not come back whole.
inline constexpr std::size_t kQuoteLimit = 64;
std::string Shortened(std::string_view text, std::size_t limit = kQuoteLimit);

// The program's version, one for every program and front-end
// (CMakeLists.txt's).
inline constexpr std::string_view kVersion = TAMARO_VERSION;

inline constexpr std::string_view kUsage =
    "usage: tamaro [/s | /c | /p N | --lock | --idle TIME [--lock] | -root | -window-id ID]\n"
    "  /s              run the screen saver full screen\n"
    "  /c              open the settings dialog (also with no argument)\n"
    "  /p N            preview: ends at once\n"
    "  --idle TIME     wait until the session has been idle for TIME (seconds,\n"
    "                  or minutes or hours with m or h: 600, 10m, 1h), run\n"
    "                  the saver, and wait again after it ends; with --lock,\n"
    "                  lock the session then\n"
    "  --lock          lock the session (Wayland compositors that offer\n"
    "                  ext-session-lock-v1: sway, labwc) behind the saver\n"
    "                  until the user's password is typed\n"
    "  -root           draw into the window a screen-saver daemon gives\n"
    "                  (XSCREENSAVER_WINDOW), else the root window\n"
    "  -window-id ID   draw into window ID (decimal, or hex after 0x)\n"
    "  --help          show this help\n"
    "  --version       show the version\n";

}  // namespace tamaro
