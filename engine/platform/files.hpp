#pragma once
// Virtual file system.
//   res://   the read-only content: the built-in content folder, with mounted packs in front
//            of it (a pack's file replaces the built-in file of the same path).
//   user://  the per-user writable folder.
// Paths are normalised ("a/./b/../c" -> "a/c"); a path that would leave its root is refused.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::files {

struct Roots {
    std::string content_dir; // OS folder holding data/ and assets/ (the source tree by default)
    std::string user_dir;    // OS folder for user://; empty = XDG data dir + "/vandor"
};

// Starts the file system. Safe to call again (tests re-initialise with other roots).
bool init(const Roots& roots);
void shutdown();
bool initialized();

// The roots in force, as OS paths.
const std::string& content_dir();
const std::string& user_dir();

// "res://a/../b.png" -> "res://b.png"; nullopt when the path leaves its root or has no scheme.
std::optional<std::string> normalize(std::string_view path);

std::optional<std::string> read_text(std::string_view path);
std::optional<std::vector<uint8_t>> read_bytes(std::string_view path);

// A file's bytes for as long as they are needed (fonts): a built-in file is mapped from the disk,
// so its pages are the system's file cache and never the program's own memory; anything else
// (a pack's file, user://, the web build) is read.
class FileBytes {
public:
    virtual ~FileBytes() = default;
    virtual std::span<const uint8_t> bytes() const = 0;
};
std::unique_ptr<const FileBytes> map_bytes(std::string_view path);
bool exists(std::string_view path);
// Files (not folders) directly in a folder, names only, sorted.
std::vector<std::string> list_dir(std::string_view path);

// user:// only. Writes through a temporary file and a rename, so a crash never leaves half a file.
bool write_text(std::string_view path, std::string_view data);
bool write_bytes(std::string_view path, const std::vector<uint8_t>& data);
bool remove(std::string_view path);
bool make_dir(std::string_view path);

// The OS path of a user:// or res:// path (res:// gives the built-in file's path).
std::optional<std::string> os_path(std::string_view path);

// Mounts a pack archive (zip) in front of the built-in content. False when it cannot be mounted.
bool mount_pack(const std::string& os_path);
bool unmount_pack(const std::string& os_path);

} // namespace engine::files
