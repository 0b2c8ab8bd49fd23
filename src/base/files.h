// Whole files, opened and closed within one call.
//
// A failure of the file system is a std::filesystem::filesystem_error, which the host sees as an OSError.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace kesto {

using Path = std::filesystem::path;

// Always convert with these two: Path's own conversions use the ANSI code page on Windows.
Path to_path(std::string_view text);
std::string to_text(const Path& path);

// Whether `path` names an existing regular file. Never fails.
bool is_file(const Path& path);

Bytes read_file(const Path& path);
void write_file(const Path& path, ByteView content);

// Writes "<path>.tmp" and renames it over `path`, so that a failure leaves the old file whole, and no other.
void replace_file(const Path& path, ByteView content);

// Appends with the platform's line ends, and creates the file when it is absent.
void append_text(const Path& path, std::string_view text);

// A file that is absent or cannot be removed is no error.
void discard_file(const Path& path);

// Creates the directory and its missing parents. An existing directory is no error.
void make_directories(const Path& path);

}  // namespace kesto
