#include "engine/platform/files.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/user_storage.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <physfs.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace engine::files {
namespace {

// Content files are small; anything bigger than this is a broken or hostile file.
constexpr int64_t MAX_FILE_BYTES = int64_t(1) << 30;

constexpr std::string_view RES = "res://";
constexpr std::string_view USER = "user://";

// Recursive because ensure_init() runs with the lock held and calls init(), which takes it again;
// a plain mutex would deadlock on the first use.
std::recursive_mutex g_mutex;
bool g_initialized = false;
bool g_attempted = false; // a failed init is not silently replaced by the defaults
std::string g_content_dir;
std::string g_user_dir;
std::vector<std::string> g_packs;

enum class Root { Res, User };

struct Split {
    Root root;
    std::string rel; // normalised, no leading or trailing slash; "" is the root itself
};

std::string physfs_error() {
    const char* e = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return e ? e : "unknown error";
}

// The relative part of a path with its root: "." dropped, ".." folded, backslashes read as
// separators. Refuses absolute paths, drive letters, NUL and anything that climbs out of the root.
std::optional<Split> split(std::string_view path) {
    Split out {};
    std::string_view rest;
    if (path.starts_with(RES)) {
        out.root = Root::Res;
        rest = path.substr(RES.size());
    } else if (path.starts_with(USER)) {
        out.root = Root::User;
        rest = path.substr(USER.size());
    } else {
        return std::nullopt;
    }
    if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) return std::nullopt;
    std::vector<std::string> parts;
    std::string part;
    // Ends the current part and applies it to the list: for "x//y/../z" the list goes x, x y, x, x
    // z, giving "x/z". False means the path climbed out of its root.
    auto flush = [&]() -> bool {
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            // Checked at each step, not on the final result: "a/../../b" empties the list at the
            // first ".." and is refused at the second, though a name follows.
            if (parts.empty()) return false;
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
        part.clear();
        return true;
    };
    for (char c : rest) {
        // A NUL would also cut the path short at the c_str() calls later on, so the checked path
        // and the opened one would differ.
        if (c == '\0' || c == ':') return std::nullopt;
        if (c == '/' || c == '\\') {
            if (!flush()) return std::nullopt;
        } else {
            part += c;
        }
    }
    if (!flush()) return std::nullopt;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.rel += '/';
        out.rel += parts[i];
    }
    return out;
}

// Reads before any init get the default roots.
bool ensure_init() {
    if (g_initialized) return true;
    // One failed start is remembered, so later calls fail at once; init() or shutdown() opens the
    // way again. The caller must hold g_mutex.
    if (g_attempted) return false;
    return init(Roots {});
}

// Returns the first match in mount order, so a pack's file wins over a built-in one. An empty file
// gives an empty vector, a failure nullopt.
std::optional<std::vector<uint8_t>> read_res(const std::string& rel) {
    if (rel.empty()) return std::nullopt;
    PHYSFS_File* f = PHYSFS_openRead(rel.c_str());
    if (!f) return std::nullopt;
    std::vector<uint8_t> data;
    const PHYSFS_sint64 len = PHYSFS_fileLength(f);
    bool ok = true;
    if (len > MAX_FILE_BYTES) {
        log::warn("File too large: res://" + rel);
        ok = false;
    } else if (len >= 0) {
        data.resize(size_t(len));
        if (len > 0 && PHYSFS_readBytes(f, data.data(), PHYSFS_uint64(len)) != len) ok = false;
    } else {
        // Length unknown (some archive entries): read in blocks up to the cap.
        uint8_t buf[16384];
        for (;;) {
            const PHYSFS_sint64 n = PHYSFS_readBytes(f, buf, sizeof buf);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            if (int64_t(data.size()) + n > MAX_FILE_BYTES) {
                ok = false;
                break;
            }
            data.insert(data.end(), buf, buf + n);
        }
    }
    PHYSFS_close(f);
    if (!ok) return std::nullopt;
    return data;
}

std::optional<std::vector<uint8_t>> read_user(const std::string& rel) {
    if (rel.empty()) return std::nullopt;
    const fs::path p = fs::path(g_user_dir) / rel;
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    const auto size = fs::file_size(p, ec);
    if (ec) return std::nullopt;
    if (size > uint64_t(MAX_FILE_BYTES)) {
        log::warn("File too large: user://" + rel);
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> data(size);
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), std::streamsize(size)))
        return std::nullopt;
    return data;
}

// write() may take fewer bytes than asked, so pointer and count move on by what it took: 10 bytes
// with 4 taken leaves 6 for the next round. A call interrupted by a signal is repeated.
bool write_all(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The bytes go to a temporary file, to the disk and then under the final name, in that order, so
// the rename puts a complete file in place. A failure on the way leaves the old target as it was.
bool write_user(std::string_view path, const uint8_t* data, size_t size) {
    std::lock_guard lock(g_mutex);
    if (!ensure_init()) return false;
    auto s = split(path);
    if (!s || s->root != Root::User || s->rel.empty()) {
        log::warn("Refused write to " + std::string(path));
        return false;
    }
    const fs::path target = fs::path(g_user_dir) / s->rel;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    static std::atomic<unsigned> counter { 0 };
    // Beside the target, so the rename stays within one folder and file system. Process id and
    // counter keep names apart: the first write of "a.txt" in process 1234 uses "a.txt.tmp1234_0".
    const fs::path tmp =
        target.string() + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::warn("Cannot write " + std::string(path) + ": " + std::strerror(errno));
        return false;
    }
    bool ok = write_all(fd, data, size);
    // The call stands left of "&& ok" so that it runs even after a failed write; in the other
    // order a failed write would skip close() and leak the descriptor.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        fs::rename(tmp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        log::warn("Cannot write " + std::string(path));
        fs::remove(tmp, ec);
    }
    if (ok) user_storage::changed();
    return ok;
}

} // namespace

// Drops the old mounts, settles both roots, starts PhysicsFS and mounts the content folder.
// g_initialized turns true after the last step, so a failure on the way leaves file calls refusing
// work.
bool init(const Roots& roots) {
    std::lock_guard lock(g_mutex);
    if (PHYSFS_isInit()) PHYSFS_deinit();
    g_initialized = false;
    g_attempted = true;
    g_packs.clear();

    std::error_code ec;
    fs::path content = roots.content_dir.empty() ? fs::current_path(ec) : fs::path(roots.content_dir);
    content = fs::absolute(content, ec).lexically_normal();
    g_content_dir = content.string();
    // A path such as "/game/" keeps its slash when normalised. It is removed because map_builtin()
    // compares this text with the mount's name and os_path() adds its own slash; a lone "/" stays.
    while (g_content_dir.size() > 1 && g_content_dir.back() == '/')
        g_content_dir.pop_back();

    fs::path user = roots.user_dir.empty() ? fs::path(user_storage::default_dir()) : fs::path(roots.user_dir);
    user = fs::absolute(user, ec).lexically_normal();
    g_user_dir = user.string();
    while (g_user_dir.size() > 1 && g_user_dir.back() == '/')
        g_user_dir.pop_back();
    fs::create_directories(g_user_dir, ec);
    if (ec) log::warn("Cannot create the user folder " + g_user_dir + ": " + ec.message());

    // PhysicsFS wants the program's path only where the system cannot tell it (the browser); we
    // mount every folder ourselves, so any absolute name serves.
    if (!PHYSFS_init("/vandor")) {
        log::error("File system failed to start: " + physfs_error());
        return false;
    }
    if (!PHYSFS_mount(g_content_dir.c_str(), "/", 1)) {
        log::error("Cannot mount the content folder " + g_content_dir + ": " + physfs_error());
        PHYSFS_deinit();
        return false;
    }
    g_initialized = true;
    return true;
}

void shutdown() {
    std::lock_guard lock(g_mutex);
    if (PHYSFS_isInit()) PHYSFS_deinit();
    g_initialized = false;
    g_attempted = false;
    g_packs.clear();
}

bool initialized() {
    std::lock_guard lock(g_mutex);
    return g_initialized;
}

const std::string& content_dir() {
    std::lock_guard lock(g_mutex);
    ensure_init();
    return g_content_dir;
}

const std::string& user_dir() {
    std::lock_guard lock(g_mutex);
    ensure_init();
    return g_user_dir;
}

std::optional<std::string> normalize(std::string_view path) {
    auto s = split(path);
    if (!s) return std::nullopt;
    return std::string(s->root == Root::Res ? RES : USER) + s->rel;
}

std::optional<std::vector<uint8_t>> read_bytes(std::string_view path) {
    std::lock_guard lock(g_mutex);
    if (!ensure_init()) return std::nullopt;
    auto s = split(path);
    if (!s) {
        log::warn("Refused path " + std::string(path));
        return std::nullopt;
    }
    return s->root == Root::Res ? read_res(s->rel) : read_user(s->rel);
}

namespace {

class ReadBytes final : public FileBytes {
public:
    explicit ReadBytes(std::vector<uint8_t> bytes)
        : _bytes(std::move(bytes)) {}
    std::span<const uint8_t> bytes() const override { return _bytes; }

private:
    std::vector<uint8_t> _bytes;
};

#if !defined(__EMSCRIPTEN__)
// Owns one mapping and releases it when destroyed. Copying is deleted because two owners would
// unmap the same range twice.
class MappedBytes final : public FileBytes {
public:
    MappedBytes(const void* at, size_t size)
        : _at(at)
        , _size(size) {}
    ~MappedBytes() override { munmap(const_cast<void*>(_at), _size); }
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    std::span<const uint8_t> bytes() const override { return { static_cast<const uint8_t*>(_at), _size }; }

private:
    const void* _at;
    size_t _size;
};

// The built-in file of a res:// path mapped read-only; nullptr when a pack has the path, it is
// no plain file or it cannot be mapped.
std::unique_ptr<const FileBytes> map_builtin(const std::string& rel) {
    // PhysicsFS names the mount that would serve the file, as the text given at mounting. Anything
    // but the content folder means a pack has it, and an archive entry is no file that could be
    // mapped.
    const char* dir = PHYSFS_getRealDir(rel.c_str());
    if (!dir || g_content_dir != dir) return nullptr;
    const std::string os = g_content_dir + "/" + rel;
    const int fd = ::open(os.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* at = MAP_FAILED;
    // mmap() refuses a length of zero, so an empty file fails here and map_bytes() reads it
    // instead. A mapping remains valid after its descriptor is closed.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= MAX_FILE_BYTES)
        at = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED) return nullptr;
    return std::make_unique<MappedBytes>(at, size_t(st.st_size));
}
#endif

} // namespace

// Tries the mapping first and falls back to read_bytes(), which takes the lock itself and also
// logs a refused path.
std::unique_ptr<const FileBytes> map_bytes(std::string_view path) {
#if !defined(__EMSCRIPTEN__)
    {
        std::lock_guard lock(g_mutex);
        if (!ensure_init()) return nullptr;
        auto s = split(path);
        if (s && s->root == Root::Res && !s->rel.empty())
            if (auto mapped = map_builtin(s->rel)) return mapped;
    }
#endif
    auto bytes = read_bytes(path);
    if (!bytes) return nullptr;
    return std::make_unique<ReadBytes>(std::move(*bytes));
}

std::optional<std::string> read_text(std::string_view path) {
    auto bytes = read_bytes(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool exists(std::string_view path) {
    std::lock_guard lock(g_mutex);
    if (!ensure_init()) return false;
    auto s = split(path);
    if (!s) return false;
    if (s->root == Root::Res) return s->rel.empty() || PHYSFS_exists(s->rel.c_str()) != 0;
    std::error_code ec;
    return fs::exists(fs::path(g_user_dir) / s->rel, ec);
}

std::vector<std::string> list_dir(std::string_view path) {
    std::lock_guard lock(g_mutex);
    std::vector<std::string> names;
    if (!ensure_init()) return names;
    auto s = split(path);
    if (!s) return names;
    if (s->root == Root::Res) {
        char** list = PHYSFS_enumerateFiles(s->rel.c_str());
        if (!list) return names;
        for (char** it = list; *it; ++it) {
            const std::string full = s->rel.empty() ? std::string(*it) : s->rel + "/" + *it;
            PHYSFS_Stat st {};
            if (PHYSFS_stat(full.c_str(), &st) && st.filetype == PHYSFS_FILETYPE_REGULAR)
                names.push_back(*it);
        }
        PHYSFS_freeList(list);
    } else {
        std::error_code ec;
        // The error-code forms keep file errors from throwing: a missing folder gives an empty
        // list, and an error midway ends it with the names found so far.
        for (fs::directory_iterator it(fs::path(g_user_dir) / s->rel, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
        }
    }
    // unique() drops only neighbours, so sorting comes first; it also makes the result independent
    // of the folder's own order.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool write_text(std::string_view path, std::string_view data) {
    return write_user(path, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

bool write_bytes(std::string_view path, const std::vector<uint8_t>& data) {
    return write_user(path, data.data(), data.size());
}

bool remove(std::string_view path) {
    std::lock_guard lock(g_mutex);
    if (!ensure_init()) return false;
    auto s = split(path);
    if (!s || s->root != Root::User || s->rel.empty()) return false;
    std::error_code ec;
    // A folder goes only when it is empty; a path that does not exist gives false.
    const bool removed = fs::remove(fs::path(g_user_dir) / s->rel, ec) && !ec;
    if (removed) user_storage::changed();
    return removed;
}

bool make_dir(std::string_view path) {
    std::lock_guard lock(g_mutex);
    if (!ensure_init()) return false;
    auto s = split(path);
    if (!s || s->root != Root::User) return false;
    const fs::path p = fs::path(g_user_dir) / s->rel;
    std::error_code ec;
    // True means something was created. An existing folder sends no change notice but still counts
    // as success below.
    if (fs::create_directories(p, ec)) user_storage::changed();
    return fs::is_directory(p, ec);
}

std::optional<std::string> os_path(std::string_view path) {
    std::lock_guard lock(g_mutex);
    if (!ensure_init()) return std::nullopt;
    auto s = split(path);
    if (!s) return std::nullopt;
    const std::string& base = s->root == Root::Res ? g_content_dir : g_user_dir;
    return s->rel.empty() ? base : base + "/" + s->rel;
}

bool mount_pack(const std::string& os_path) {
    std::lock_guard lock(g_mutex);
    if (!ensure_init()) return false;
    // Compared as text. A pack already listed is a success and keeps its place in the search
    // order.
    if (std::find(g_packs.begin(), g_packs.end(), os_path) != g_packs.end()) return true;
    std::error_code ec;
    if (!fs::is_regular_file(os_path, ec)) {
        log::warn("Cannot mount pack " + os_path + ": no such file");
        return false;
    }
    // Prepend, so the pack's files are found before the built-in ones.
    if (!PHYSFS_mount(os_path.c_str(), "/", 0)) {
        log::warn("Cannot mount pack " + os_path + ": " + physfs_error());
        return false;
    }
    g_packs.push_back(os_path);
    return true;
}

bool unmount_pack(const std::string& os_path) {
    std::lock_guard lock(g_mutex);
    if (!g_initialized) return false;
    auto it = std::find(g_packs.begin(), g_packs.end(), os_path);
    if (it == g_packs.end()) return false;
    // PhysicsFS refuses while a file from the pack is open; the entry then stays in the list,
    // matching the mount.
    if (!PHYSFS_unmount(os_path.c_str())) {
        log::warn("Cannot unmount pack " + os_path + ": " + physfs_error());
        return false;
    }
    g_packs.erase(it);
    return true;
}

} // namespace engine::files
