// The numbers of a case file's matrices, read from the file's bytes to the
// nearest double: MatrixNumber reads one word, ReadPlainNumbers the run of
// plain numbers that makes up nearly all of a matrix.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tevo::casefile {

// A number as a matrix element: an optional sign, digits with an optional
// point (or a point and digits), an optional exponent (e, E, d or D), or
// Inf and NaN.
std::optional<double> MatrixNumber(std::string_view word);

// Appends to values the numbers at the front of text, passing the blanks
// and commas between them, for as long as each is plain (at most 19
// digits, making at most 2^53, with a power of ten within 10^22) and ends
// where a word ends; gives the length of text read, which stops before
// the first other thing. Each value is the one MatrixNumber gives.
std::size_t ReadPlainNumbers(std::string_view text, std::vector<double>& values);

}  // namespace tevo::casefile
