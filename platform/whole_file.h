// Whole files for a converter: a source read into memory up to a size cap,
// with the identity of the file read, so that its output never replaces it.
// (The output is written as OutputFile writes any result: platform/case_files.h.)
#pragma once

#include <cstddef>
#include <string>

#include "platform/case_files.h"

namespace tevo {

// Reads the file at path into bytes and gives its identity. 0, the errno of
// a failure (EISDIR for a directory), or EFBIG when the file holds more than
// maxBytes (a regular file is judged by its size, before it is read).
int ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                  FileIdentity& identity);

}  // namespace tevo
