// The console routines every stage shares: the fatal-error exit, the I/O
// result check, the key wait and the frame drawing.
#pragma once

#include <string_view>

#include "platform/console.h"

namespace tevo {

inline constexpr std::size_t MaxMessageLength = 255;

// Ends the run with "Fatal Error: " + text (cut to 255 characters) as its
// worded message; the driver shows it and exits with code 1.
[[noreturn]] void FatalError(std::string_view text);
// The same with one more line after it: where in the input the error is.
[[noreturn]] void FatalError(std::string_view text, std::string_view location);

// ok := (code == 0). A nonzero code shows, on standard error, a bell, a line
// end, text + "...IO Error #" + the code in 3 columns (cut to 255
// characters) and a line end. Never ends the run itself.
void CheckIo(Console& console, int code, bool& ok, std::string_view text);

// "Press Any Key To Continue..." and a line end, then one key.
void WaitForKey(Console& console);

// A single-line box with corners (x1, y1) and (x2, y2).
void DrawFrame(Console& console, int x1, int y1, int x2, int y2);

}  // namespace tevo
