/*
 * Fetches a version document, decides from it whether the application or its content pack is out
 * of date, and downloads and verifies the pack. check() only starts the request; process() polls
 * one HTTP client for the document and another for the pack, and passes on to on_version_answer()
 * or on_download_end() once a client is idle. The parsed document stays in _meta, because the
 * later steps read the pack's address, digest and version from it. Outcomes leave as signals, some
 * of them before the call that caused them has returned.
 */
#include "client/scenes/bootstrap/update_checker.hpp"

#include "client/services/bootstrap.hpp"
#include "engine/core/log.hpp"
#include "engine/net/http_client.hpp"
#include "engine/platform/config_file.hpp"
#include "engine/platform/file_hash.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/os.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fmt/printf.h>
#include <vector>

namespace vandor {
namespace {

// One flag for the whole process, not one per checker.
bool g_allow_loopback_http = false;

// The download lands here and becomes the pending pack only once verified, so a run that ends
// mid-download never leaves a pending pack that the next start would promote.
constexpr const char* PARTIAL_PCK = "user://vandor_pending.zip.part";

// Reads the digits of one part and skips everything else, so "3b1" gives 31 and a part without
// digits gives 0.
int64_t version_part(std::string_view part) {
    int64_t n = 0;
    bool any = false;
    for (char c : part) {
        if (c < '0' || c > '9') continue;
        any = true;
        // Digits are dropped once n reaches 100000000000, which keeps n below 10^12 and the
        // multiplication far from overflow.
        if (n < 100000000000LL) n = n * 10 + (c - '0');
    }
    return any ? n : 0;
}

// Gives at least one part: an empty text yields one empty part, and "1..2" yields "1", "" and "2".
std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t dot = s.find('.', start);
        out.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

std::string lower(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool is_loopback_http(const std::string& url) {
    for (const char* p : { "http://127.", "http://localhost:", "http://localhost/", "http://[::1]" })
        if (url.rfind(p, 0) == 0) return true;
    return false;
}

// A version is text; a number written without quotes still names a version.
std::string version_text(const engine::Record& doc, const char* key) {
    auto it = doc.find(key);
    if (it == doc.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

// Errors are dropped on purpose: a file that is already gone is the wanted result.
void remove_file(const char* path) {
    if (auto os = engine::files::os_path(path)) {
        std::error_code ec;
        std::filesystem::remove(*os, ec);
    }
}

} // namespace

UpdateChecker::UpdateChecker()
    : engine::Node("UpdateChecker") {}

// Defined here, where HttpClient is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::set_allow_loopback_http(bool on) { g_allow_loopback_http = on; }

void UpdateChecker::enter_tree() {
    if (!_http) _http = std::make_unique<engine::HttpClient>();
}

int UpdateChecker::_cmp_ver(std::string_view a, std::string_view b) {
    auto pa = split_dots(a), pb = split_dots(b);
    size_t n = std::max(pa.size(), pb.size());
    for (size_t i = 0; i < n; ++i) {
        // The shorter version is filled up with zeros: "1.2" against "1.2.1" compares 0 with 1 in
        // the third round and gives -1.
        int64_t x = i < pa.size() ? version_part(pa[i]) : 0;
        int64_t y = i < pb.size() ? version_part(pb[i]) : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::string UpdateChecker::sha256_file(const std::string& os_path) {
    return engine::sha256_file(os_path, CHUNK);
}

void UpdateChecker::check() {
    if (!_http) _http = std::make_unique<engine::HttpClient>();
    if (!_ca_file.empty()) _http->set_ca_file(_ca_file);
    // The time in the query makes the address differ from one second to the next, so a cache
    // doesn't answer with an old document.
    std::string url = Bootstrap::cdn_version_url() + "?t=" + std::to_string(engine::os::unix_time());
    if (_http->get(url, VERSION_TIMEOUT) != engine::NET_OK) {
        offline.emit();
        return;
    }
    _checking = true;
}

void UpdateChecker::process(double) {
    if (_checking && _http) {
        _http->poll();
        if (!_http->busy()) {
            // Cleared before the handler runs, so that a listener may call check() again without
            // its new request being forgotten.
            _checking = false;
            on_version_answer();
        }
    }
    if (_downloading && _dl) {
        _dl->poll();
        int64_t total = _dl->total_bytes();
        if (_dl->busy()) {
            // Progress is reported only when the total size is known; 512 of 2048 bytes gives
            // 25.0.
            if (total > 0)
                download_progress.emit(
                    std::clamp(double(_dl->bytes_received()) / double(total) * 100.0, 0.0, 100.0));
        } else {
            on_download_end();
        }
    }
}

void UpdateChecker::on_version_answer() {
    if (!_http->done() || _http->status_code() != 200) {
        offline.emit();
        return;
    }
    auto doc = engine::parse_record(_http->body());
    if (!doc || !doc->is_object()) {
        offline.emit();
        return;
    }
    _meta = std::move(*doc);
    // Without min_shell_version the default "0.0.0" applies, and no version compares below it.
    // This test comes first, so an outdated application is never offered a pack.
    if (_cmp_ver(engine::os::app_version(), engine::rec::s(_meta, "min_shell_version", "0.0.0")) < 0) {
        shell_outdated.emit(engine::rec::s(_meta, "shell_update_url"));
        return;
    }
    std::string offered = version_text(_meta, "pck_version");
    // Packs are compared for equality, not order: a different version is fetched even when its
    // number is lower.
    if (offered.empty() || offered == Bootstrap::active_version()) {
        up_to_date.emit();
        return;
    }
    // The kind of update is announced before the download starts, because start_download() can
    // emit download_failed at once and listeners must have set up their display by then.
    _force = engine::rec::b(_meta, "force_pck_update");
    if (_force)
        must_update.emit();
    else
        optional_update.emit();
    start_download();
}

bool UpdateChecker::pack_url_acceptable(const std::string& url) const {
    if (url.rfind("https://", 0) == 0) return true;
    return g_allow_loopback_http && is_loopback_http(url);
}

void UpdateChecker::start_download() {
    // One download at a time; a second request is dropped without a signal.
    if (_downloading) return;
    std::string url = engine::rec::s(_meta, "pck_url");
    std::string digest = engine::rec::s(_meta, "pck_sha256");
    if (url.empty()) {
        download_failed.emit();
        return;
    }
    // Content is never taken unchecked: an address that is not https:// or a pack without a
    // digest to verify it against is refused.
    if (!pack_url_acceptable(url)) {
        engine::log::warn("[UpdateChecker] pck_url recusado (não é https://)");
        download_failed.emit();
        return;
    }
    if (digest.empty()) {
        engine::log::warn("[UpdateChecker] pck_sha256 ausente — download recusado");
        download_failed.emit();
        return;
    }
    auto partial = engine::files::os_path(PARTIAL_PCK);
    if (!partial) {
        download_failed.emit();
        return;
    }
    _downloading = true;
    _dl = std::make_unique<engine::HttpClient>();
    if (!_ca_file.empty()) _dl->set_ca_file(_ca_file);
    if (_dl->download(url, *partial, 0.0) != engine::NET_OK) {
        _downloading = false;
        download_failed.emit();
    }
}

void UpdateChecker::fail_download() {
    remove_file(PARTIAL_PCK);
    download_failed.emit();
}

void UpdateChecker::on_download_end() {
    // Cleared before any outcome is emitted, so downloading() is already false for the listeners.
    _downloading = false;
    if (!_dl->done() || _dl->status_code() != 200) {
        fail_download();
        return;
    }
    auto partial = engine::files::os_path(PARTIAL_PCK);
    auto pending = engine::files::os_path(Bootstrap::PENDING_PCK);
    if (!partial || !pending) {
        fail_download();
        return;
    }
    // sha256_file() gives lower-case digits, so the published digest is brought to the same case
    // before the comparison.
    std::string expected = lower(engine::rec::s(_meta, "pck_sha256"));
    std::string actual = sha256_file(*partial);
    if (actual != expected) {
        engine::log::warn(
            fmt::sprintf("[UpdateChecker] SHA256 não confere: %s != %s — descartando", actual, expected));
        fail_download();
        return;
    }
    std::error_code ec;
    std::filesystem::rename(*partial, *pending, ec);
    if (ec) {
        fail_download();
        return;
    }
    engine::ConfigFile cfg;
    // The state file is loaded first so that saving it keeps its other values. The version is
    // recorded after the rename, so it doesn't name a pack that failed to reach its place.
    cfg.load(Bootstrap::STATE_CFG);
    cfg.set_value("pck", "pending_version", version_text(_meta, "pck_version"));
    cfg.save(Bootstrap::STATE_CFG);
    // Passes on whether the update was forced, which listeners receive as the need to restart.
    download_done.emit(_force);
}

} // namespace vandor
