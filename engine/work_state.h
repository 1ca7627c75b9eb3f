// WorkState: the saver window's work variables, shared by the sequencer, the
// fade-out, every pattern and the input handlers. They start at 0, empty or
// none and are never reset; patterns reuse them for roles of their own, and
// some read what the previous pattern left.
#pragma once

#include <cstdint>
#include <string>

#include "surface/numbers.h"

namespace tamaro {

using CursorHandle = std::uintptr_t;
inline constexpr CursorHandle kNoCursor = 0;

struct WorkState {
  CursorHandle SavedCursor = kNoCursor;  // result of the latest SetCursor that hid the cursor
  std::string CommandLine;               // the command-line text
  float MoveCount = 0;                   // mouse-move events towards the hint
  float MoveLimit = 0;                   // the mouse-move threshold, 10
  Int16 Mode = 0;                        // first pattern, sub-mode draw, step or angle counter
  float InnerCount = 0;                  // innermost loop counter: the current ring
  float OuterCount = 0;                  // outer loop counter
  float Phase = 0;                       // per-pass angle offset or switch
  Int16 AuxX = 0, AuxY = 0;              // a second point
  Int16 OriginX = 0, OriginY = 0;        // a pattern's starting point
  float DirX = 0, DirY = 0;              // direction factors
  Int16 PosX = 0, PosY = 0;              // the current drawing position
  float Size = 0;                        // the current ball's largest radius
  float DegToRad = 0;                    // 3.1415 / 180
  float Shape = 0;                       // 0 = balls; otherwise boxes or lines
  Int16 BaseRed = 0;                     // base colour of a pass
  float BaseGreen = 0, BaseBlue = 0;
  Int16 Red = 0;                         // colour of the current ring
  float Green = 0, Blue = 0;
  float StartTime = 0;                   // when the current run began, seconds
};

}  // namespace tamaro
