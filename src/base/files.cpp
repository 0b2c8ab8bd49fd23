#include "base/files.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kesto {
namespace {

namespace fs = std::filesystem;

struct CloseFile {
  void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// The platform. A descriptor is what a new file is written through; -1 reports a failure in errno.
#ifdef _WIN32
std::FILE* open_stream(const Path& path, const char* mode) { return _wfopen(path.c_str(), Path(mode).c_str()); }
int create_new(const Path& path, bool /*private_mode*/) {
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
int write_some(int file, const Byte* data, std::size_t size) {
  return _write(file, data, static_cast<unsigned>(std::min<std::size_t>(size, std::numeric_limits<int>::max())));
}
int flush_to_disk(int file) { return _commit(file); }
int close_file(int file) { return _close(file); }
// Every file system that the host meets takes names of up to 255 UTF-16 units.
std::size_t longest_name(const Path& /*folder*/) { return 255; }
// Never between the two units of a surrogate pair.
std::size_t character_start(const Path::string_type& name, std::size_t at) {
  return at > 0 && name[at] >= 0xDC00 && name[at] <= 0xDFFF ? at - 1 : at;
}
// Not taken: the new file has its creator for owner, and the permissions that its folder passes on, as any new file;
// the only permission that Windows keeps in a file is the read-only flag, and a read-only file cannot be replaced.
int take_attributes(int /*file*/, const Path& /*model*/) { return 0; }
// Not flushed: the file system journals the rename itself, and a power cut may still lose the last one.
int flush_folder(const Path& /*folder*/) { return 0; }
#else
std::FILE* open_stream(const Path& path, const char* mode) { return std::fopen(path.c_str(), mode); }
// Private until it takes the permissions of the file that it replaces; a new file gets those that the umask leaves.
int create_new(const Path& path, bool private_mode) {
  // NOLINTNEXTLINE(*-vararg): the system's interface
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, private_mode ? 0600 : 0666);
}
int write_some(int file, const Byte* data, std::size_t size) {
  const ssize_t written = ::write(file, data, std::min<std::size_t>(size, std::numeric_limits<int>::max()));
  return static_cast<int>(written);
}
int flush_to_disk(int file) { return ::fsync(file); }
int close_file(int file) { return ::close(file); }
// In bytes; 255 where the file system answers nothing.
std::size_t longest_name(const Path& folder) {
  const auto limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}
// Never within the bytes of one UTF-8 character.
std::size_t character_start(const Path::string_type& name, std::size_t at) {
  while (at > 0 && (static_cast<unsigned char>(name[at]) & 0xC0U) == 0x80U) --at;
  return at;
}
// The group, the mode and the owner of `model`, in that order. The mode is set while the file is still the process's
// own, which any process may do, and after the group, so that the process's own group never holds, even for a moment,
// what only the old group had. Owner and group are each taken where the process may (any error, such as EPERM, or
// EINVAL for an id that its user namespace does not map, leaves the creator's). The set-id bits come last, since a
// change of owner clears them, and each only where its owner or group was taken: so the file never runs as an owner or
// group that the old one did not. A process that may not change the mode of another's file leaves them off.
int take_attributes(int file, const Path& model) {
  struct stat old {};
  if (::stat(model.c_str(), &old) != 0) return -1;
  constexpr auto set_id = static_cast<mode_t>(S_ISUID | S_ISGID);
  const auto mode = static_cast<mode_t>(old.st_mode & 07777U);
  const bool group_taken = ::fchown(file, static_cast<uid_t>(-1), old.st_gid) == 0;
  if (::fchmod(file, mode & ~set_id) != 0) return -1;
  const bool owner_taken = ::fchown(file, old.st_uid, static_cast<gid_t>(-1)) == 0;
  const auto kept = static_cast<mode_t>((owner_taken ? S_ISUID : 0) | (group_taken ? S_ISGID : 0));
  if ((mode & kept) != 0) static_cast<void>(::fchmod(file, mode & (~set_id | kept)));
  return 0;
}
// The folder's entries, so that a rename in it survives a power cut. A folder that the process may write but not read
// cannot be opened for that (EACCES), and one on a file system that does not flush folders answers EINVAL, EBADF or
// ENOTSUP: each is left unflushed, and the save has succeeded all the same.
int flush_folder(const Path& folder) {
  // NOLINTNEXTLINE(*-vararg): the system's interface
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return errno == EACCES ? 0 : -1;
  const int flushed = ::fsync(descriptor);
  const int number = errno;
  static_cast<void>(::close(descriptor));
  if (flushed != 0 && (number == EINVAL || number == EBADF || number == ENOTSUP)) return 0;
  errno = number;
  return flushed;
}
#endif

// The system would cut such a name short and work on another file.
bool holds_null(const Path& path) { return path.native().find(Path::value_type{}) != Path::string_type::npos; }

void refuse_null(const Path& path) {
  if (holds_null(path)) throw std::invalid_argument("embedded null character in path");
}

[[noreturn]] void throw_error(const Path& path, int number) {
  throw fs::filesystem_error("file access failed", path, std::error_code(number, std::generic_category()));
}

[[noreturn]] void throw_last_error(const Path& path) { throw_error(path, errno); }

File open(const Path& path, const char* mode) {
  refuse_null(path);
  File file(open_stream(path, mode));
  if (!file) throw_last_error(path);
  return file;
}

void write(const Path& path, const char* mode, ByteView content) {
  File file = open(path, mode);
  if (!content.empty() && std::fwrite(content.data(), content.size(), 1, file.get()) != 1) throw_last_error(path);
  // A full disk may show only now, when the buffer goes out.
  if (std::fclose(file.release()) != 0) throw_last_error(path);
}

// The end of the chain of symbolic links that begins at `path`: the file that a write through `path` would change.
Path link_target(Path path) {
  constexpr int most_links = 40;
  for (int links = 0; fs::is_symlink(path); ++links) {
    if (links == most_links) throw_error(path, ELOOP);
    const Path next = fs::read_symlink(path);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

// Also for a bare name, whose folder is the working one.
Path folder_of(const Path& file) { return file.has_parent_path() ? file.parent_path() : to_path("."); }

// The name of `neighbour` followed by `suffix`, in the same folder. Where the whole would not fit the folder's limit on
// a name, the part taken from the neighbour is cut short, between two characters.
Path beside(const Path& neighbour, const Path& suffix) {
  const Path::string_type name = neighbour.filename().native();
  const std::size_t longest = longest_name(folder_of(neighbour));
  const std::size_t room = longest - std::min(longest, suffix.native().size());
  Path file = name.substr(0, room < name.size() ? character_start(name, room) : room);
  file += suffix;
  return neighbour.parent_path() / file;
}

// A file that this call creates under a name that no file had, beside `neighbour`. It is removed again unless it is
// kept, and it is never one that another program made or linked: creation fails when the name is taken.
class NewFile {
 public:
  // Errors name the neighbour: the caller knows no other name.
  NewFile(const Path& neighbour, bool private_mode) : neighbour_(neighbour) {
    constexpr int tries = 100;
    std::random_device source;
    for (int attempt = 0; attempt < tries; ++attempt) {
      const std::uint64_t salt = (std::uint64_t{source()} << 32U) | source();
      path_ = beside(neighbour_, to_path(fmt::format(".{:016x}.tmp", salt)));
      descriptor_ = create_new(path_, private_mode);
      if (descriptor_ >= 0) return;
      if (errno != EEXIST) throw_last_error(neighbour_);
    }
    throw_error(neighbour_, EEXIST);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (descriptor_ >= 0) static_cast<void>(close_file(descriptor_));
    if (!kept_) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }

  const Path& path() const { return path_; }

  void write(ByteView content) {
    while (!content.empty()) {
      const int written = write_some(descriptor_, content.data(), content.size());
      if (written < 0 && errno == EINTR) continue;
      if (written == 0) throw_error(neighbour_, ENOSPC);
      if (written < 0) throw_last_error(neighbour_);
      content = content.subspan(static_cast<std::size_t>(written));
    }
  }

  void take_attributes_of(const Path& model) {
    if (take_attributes(descriptor_, model) != 0) throw_last_error(neighbour_);
  }

  // Flushed to the disk and closed, so that a rename puts only a whole file in place.
  void finish() {
    if (flush_to_disk(descriptor_) != 0) throw_last_error(neighbour_);
    const int descriptor = std::exchange(descriptor_, -1);
    if (close_file(descriptor) != 0) throw_last_error(neighbour_);
  }

  void keep() { kept_ = true; }

 private:
  Path neighbour_;
  Path path_;
  int descriptor_ = -1;
  bool kept_ = false;
};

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

void read_pieces(const Path& path, const std::function<void(ByteView)>& take) {
  const File file = open(path, "rb");
  std::vector<Byte> piece(std::size_t{64} * 1024);
  while (const std::size_t count = std::fread(piece.data(), 1, piece.size(), file.get())) {
    take(slice(piece, 0, count));
  }
  if (std::ferror(file.get()) != 0) throw_last_error(path);
}

Bytes read_file(const Path& path) {
  Bytes content;
  read_pieces(path, [&](ByteView piece) { append(content, piece); });
  return content;
}

void write_file(const Path& path, ByteView content) { write(path, "wb", content); }

void replace_file(const Path& path, ByteView content) {
  refuse_null(path);
  const Path target = link_target(path);
  std::error_code absent;
  const bool replaces = fs::exists(fs::status(target, absent));

  NewFile file(target, replaces);
  file.write(content);
  if (replaces) file.take_attributes_of(target);
  file.finish();
  std::error_code failure;
  fs::rename(file.path(), target, failure);
  if (failure) throw fs::filesystem_error("file access failed", target, failure);
  file.keep();
  if (flush_folder(folder_of(target)) != 0) throw_last_error(target);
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
