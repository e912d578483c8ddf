// The bytes of a text as a terminal takes them: whether they are valid UTF-8,
// where a character ends, and the form in which names read from a file are
// shown, every byte that would control the terminal written as \xNN.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tevo {

// The longest prefix of text of at most n bytes that, when text is valid
// UTF-8, ends on a character boundary (otherwise simply n bytes).
std::string_view CutOnCharacter(std::string_view text, std::size_t n);

// The length of the leading run of text that can go to a terminal as it is:
// no C0 control, no DEL and no C1 control (raw, or as a UTF-8 character).
std::size_t ShownAsIs(std::string_view text);

// The \xNN form of byte, into four characters.
void ShownEscaped(unsigned char byte, char (&out)[4]);

// text with every byte that is not shown as it is in its \xNN form.
std::string WithControlBytesShown(std::string_view text);

// The same for a text of lines: its line feeds are kept.
std::string LinesWithControlBytesShown(std::string_view text);

}  // namespace tevo
