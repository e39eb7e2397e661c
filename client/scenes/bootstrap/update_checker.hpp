#pragma once
// UpdateChecker: asks the update service whether the application is too old and whether a newer
// content pack is offered, and downloads and verifies the pack. A node without display that
// Bootstrap owns for the whole run, so a background download survives screen changes.

#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/core/signal.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class HttpClient;
}

namespace vandor {

class UpdateChecker : public engine::Node {
public:
    static constexpr double VERSION_TIMEOUT = 8.0;
    static constexpr size_t CHUNK = 1048576;

    UpdateChecker();
    ~UpdateChecker() override;

    void check();
    bool downloading() const { return _downloading; }

    // -1, 0 or 1, comparing dotted versions part by part as numbers ("1.2" == "1.2.0" < "1.10").
    static int _cmp_ver(std::string_view a, std::string_view b);
    // Lower-case hexadecimal SHA-256 of a file, read in CHUNK pieces; empty when it cannot be read.
    static std::string sha256_file(const std::string& os_path);

    // Tests only: accept http:// pack addresses on this machine, and trust a test CA.
    static void set_allow_loopback_http(bool on);
    void set_ca_file(std::string path) { _ca_file = std::move(path); }

    engine::Signal<> up_to_date;
    engine::Signal<> offline;
    engine::Signal<std::string> shell_outdated;
    engine::Signal<> optional_update;
    engine::Signal<> must_update;
    engine::Signal<double> download_progress;
    engine::Signal<bool> download_done;
    engine::Signal<> download_failed;

protected:
    void enter_tree() override;
    void process(double delta) override;

private:
    void on_version_answer();
    void start_download();
    void on_download_end();
    void fail_download();
    bool pack_url_acceptable(const std::string& url) const;

    std::unique_ptr<engine::HttpClient> _http;
    std::unique_ptr<engine::HttpClient> _dl;
    engine::Record _meta;
    std::string _ca_file;
    bool _force { false };
    bool _checking { false };
    bool _downloading { false };
};

} // namespace vandor
