// Whole files for a converter: a source read into memory up to a size cap,
// and a new file written so that it appears complete or not at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tevo {

// Reads the file at path into bytes. 0, the errno of a failure (EISDIR for a
// directory), or EFBIG when the file holds more than maxBytes.
int ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

// Writes text to a temporary file beside path, flushes it to the disk, gives
// it the permissions of a newly created file and then gives it the name path:
// by a rename when replace is set, otherwise only if nothing of that name
// exists (EEXIST), decided atomically. 0 or the errno of the failure; the
// temporary file never stays behind, a signal included.
int WriteNewFile(const std::string& path, std::string_view text, bool replace);

}  // namespace tevo
