// Names as valid UTF-8 for the result files. A name is bytes as the input
// file held them: UTF-8 from a modern editor, or code page 437 (the console's
// character set) from an old one.
#pragma once

#include <string>
#include <string_view>

namespace tevo {

// bytes unchanged when they are valid UTF-8; otherwise every byte read as
// code page 437 (the bytes below 128 as ASCII) and written as UTF-8.
std::string Utf8Text(std::string_view bytes);

}  // namespace tevo
