#include "base/files.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace kesto {
namespace {

namespace fs = std::filesystem;

struct CloseFile {
  void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// The system would cut such a name short and work on another file.
bool holds_null(const Path& path) { return path.native().find(Path::value_type{}) != Path::string_type::npos; }

void refuse_null(const Path& path) {
  if (holds_null(path)) throw std::invalid_argument("embedded null character in path");
}

[[noreturn]] void throw_last_error(const Path& path) {
  const std::error_code code(errno, std::generic_category());
  throw fs::filesystem_error("file access failed", path, code);
}

File open(const Path& path, const char* mode) {
  refuse_null(path);
#ifdef _WIN32
  File file(_wfopen(path.c_str(), Path(mode).c_str()));
#else
  File file(std::fopen(path.c_str(), mode));
#endif
  if (!file) throw_last_error(path);
  return file;
}

void write(const Path& path, const char* mode, ByteView content) {
  File file = open(path, mode);
  if (!content.empty() && std::fwrite(content.data(), content.size(), 1, file.get()) != 1) throw_last_error(path);
  // A full disk may show only now, when the buffer goes out.
  if (std::fclose(file.release()) != 0) throw_last_error(path);
}

}  // namespace

Path to_path(std::string_view text) { return std::u8string(text.begin(), text.end()); }

std::string to_text(const Path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

bool is_file(const Path& path) {
  std::error_code ignored;
  return !holds_null(path) && fs::is_regular_file(path, ignored);
}

Bytes read_file(const Path& path) {
  const File file = open(path, "rb");
  Bytes content;
  std::array<Byte, 16384> block{};
  while (const std::size_t count = std::fread(block.data(), 1, block.size(), file.get())) {
    append(content, slice(block, 0, count));
  }
  if (std::ferror(file.get()) != 0) throw_last_error(path);
  return content;
}

void write_file(const Path& path, ByteView content) { write(path, "wb", content); }

void replace_file(const Path& path, ByteView content) {
  Path temporary = path;
  temporary += ".tmp";
  try {
    write_file(temporary, content);
    fs::rename(temporary, path);
  } catch (...) {
    discard_file(temporary);  // Half a file, left behind, would look like a backup.
    throw;
  }
}

void append_text(const Path& path, std::string_view text) { write(path, "a", as_bytes(text)); }

void discard_file(const Path& path) {
  std::error_code ignored;
  if (is_file(path)) fs::remove(path, ignored);
}

void make_directories(const Path& path) {
  refuse_null(path);
  fs::create_directories(path);
}

}  // namespace kesto
