// Whole files, opened and closed within one call.
//
// A failure of the file system is a std::filesystem::filesystem_error, which the host sees as an OSError.
#pragma once

#include <filesystem>
#include <functional>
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

// Hands the file to `take` a piece at a time, in order, so that a file of any size costs one piece of memory.
void read_pieces(const Path& path, const std::function<void(ByteView)>& take);

void write_file(const Path& path, ByteView content);

// Puts `content` in the place of the file at `path`, so that a reader finds the whole old file or the whole new one.
//
// The content goes to a file that this call creates beside the target, under a name that no file has; it is flushed
// to the disk and then renamed over the target. So no other file is ever opened, changed or removed, and no link at
// such a name is followed. The new file's name is the target's followed by a random part, and the target's part is cut
// short, between two characters, where the whole would exceed the file system's limit: any target with a legal name
// can be replaced. When `path` is a symbolic link, the link stays and the file that it points to gets the content. A
// hard link to the target keeps the old content. A replaced file keeps its permission bits, and on POSIX its owner and
// group, each where the process may set it: where it may not (a user who may not give a file away, an id that the
// process's user namespace does not map), the file is the process's, with the old group where it may give that one.
// The set-id bits are kept where the process may set them, each only with the owner or group that it was set for, so
// that a file never runs as one that the old file did not: a change of owner clears them, and a process that may not
// change the mode of another's file (on Linux, one without CAP_FOWNER) drops them when it gives the file away. On
// Linux, one without CAP_FSETID drops the set-group-id bit of a group that it is not in. The one exception: a user
// namespace shows an owner or group that it does not map as the overflow id (65534, or what
// /proc/sys/kernel/overflowuid and overflowgid hold), which cannot be told from that id's own; where the namespace maps
// it, as one that maps 65536 ids does, the file goes to that id, with the set-id bits.
//
// On POSIX the folder is flushed after the rename, where the process may read it, so that a call that returned survives
// a power cut; a file system that does not flush folders says so (EINVAL, EBADF or ENOTSUP), and the call succeeds with
// the folder unflushed. When that flush fails otherwise, the call raises with the new content already in place: a
// reader finds a whole file, but the save is not known to last. On any other failure the target is as it was, and the
// new file is gone.
void replace_file(const Path& path, ByteView content);

// Appends with the platform's line ends, and creates the file when it is absent.
void append_text(const Path& path, std::string_view text);

// A file that is absent or cannot be removed is no error.
void discard_file(const Path& path);

// Creates the directory and its missing parents. An existing directory is no error.
void make_directories(const Path& path);

}  // namespace kesto
