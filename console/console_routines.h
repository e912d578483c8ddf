// The console routines every stage shares: the fatal-error exit, the I/O
// result check, the key wait and the frame drawing.
#pragma once

#include <string>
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
// end, text + "...IO Error #" + the code in 3 columns and a line end. Never
// ends the run itself. A message longer than 255 characters loses the end of
// its text, never the code.
void CheckIo(Console& console, int code, bool& ok, std::string_view text);

// The same for a text that carries a name, before + name + after: the name
// is what is cut.
void CheckIo(Console& console, int code, bool& ok, std::string_view before,
             std::string_view name, std::string_view after);

// The message CheckIo shows for a nonzero code (without bell and line ends),
// for a caller that adds lines to it.
std::string IoErrorText(int code, std::string_view before, std::string_view name = {},
                        std::string_view after = {});

// before + name + after, the name cut so that the whole and room characters
// more fit in 255.
std::string TextWithName(std::string_view before, std::string_view name, std::string_view after,
                         std::size_t room = 0);

// "Press Any Key To Continue..." and a line end, then one key.
void WaitForKey(Console& console);

// A single-line box with corners (x1, y1) and (x2, y2).
void DrawFrame(Console& console, int x1, int y1, int x2, int y2);

}  // namespace tevo
