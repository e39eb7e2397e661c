// The Android content-pack cycle: version check, download, digest, promotion and mount,
// against a loopback update service.
#include "client/scenes/bootstrap/update_checker.hpp"
#include "client/services/bootstrap.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/config_file.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/os.hpp"
#include "support/net_http_server.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

using namespace vandor;
namespace fs = std::filesystem;

namespace {

// Takes a content pack through its whole life against a local HTTP server: a version answer, a
// download to a .part file, a digest check, a recorded pending pack, and promotion and mounting by
// Bootstrap::start_step, which plays the next launch. PackCycle prepares separate content and user
// folders and a real zip, offer publishes it, and run_until steps the tree until a signal has set
// a flag. Tests connect their handlers before calling check, so no outcome is missed. Results are
// read from the disk, the state file and the log as well as from signals.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates the folders first, because opening a file for writing does not. The stream is a
// temporary, so the text is flushed and the file closed when the statement ends.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

struct PackCycle : ::testing::Test {
    fs::path root;
    fs::path content;
    fs::path user;
    testkit::HttpTestServer service;
    engine::SceneTree tree;
    std::string pack_bytes;
    std::string pack_digest;

    void SetUp() override {
        // Process id plus test name gives each test its own folder, even when several run at once.
        root = fs::temp_directory_path() / ("vandor_pack_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        content = root / "content";
        user = root / "user";
        // Version "1" is the baseline that the tests compare offers with and fall back to.
        write(content / "data/_pck_baseline.json", R"({"pck_version": "1"})");
        write(content / "data/marker.txt", "built-in");
        fs::create_directories(user);
        ASSERT_TRUE(engine::files::init({ content.string(), user.string() }));
        engine::os::set_os_name_override("Android");
        Bootstrap::set_cdn_base(service.url("/android"));
        // The test server speaks plain http, which the checker accepts here only because of this
        // switch. Other hosts over http are still refused, as UncheckedContentIsRefused shows.
        UpdateChecker::set_allow_loopback_http(true);

        // A real pack: a zip whose marker file replaces the built-in one.
        write(root / "pack/data/marker.txt", "from pack");
        std::string cmd = "cd '" + (root / "pack").string() + "' && zip -q -r ../pack.zip data";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        pack_bytes = slurp(root / "pack.zip");
        pack_digest = UpdateChecker::sha256_file((root / "pack.zip").string());
        // SHA-256 has 32 bytes, which makes 64 hex digits. Any other length means the digest was
        // not computed.
        ASSERT_EQ(pack_digest.size(), 64u);
    }

    void TearDown() override {
        engine::os::set_os_name_override(std::nullopt);
        UpdateChecker::set_allow_loopback_http(false);
        // File access is shut down before the folder it uses is deleted.
        engine::files::shutdown();
        fs::remove_all(root);
    }

    // Publishes a version answer and the pack it points to; call it before check. An empty url
    // means this server's own copy. The JSON is joined without escaping, so the arguments must not
    // contain quotes or backslashes. The low min_shell_version keeps the outdated-app path out of
    // these tests.
    void offer(const std::string& version, bool force, const std::string& digest,
               const std::string& url = "") {
        std::string pck_url = url.empty() ? service.url("/packs/vandor.zip") : url;
        service.route("/android/version.json",
                      { .body = "{\"min_shell_version\":\"0.0.1\",\"pck_version\":\"" + version +
                                "\",\"force_pck_update\":" + (force ? "true" : "false") + ",\"pck_url\":\"" +
                                pck_url + "\",\"pck_sha256\":\"" + digest + "\"}" });
        service.route("/packs/vandor.zip", { .body = pack_bytes });
    }

    // Adding Bootstrap is what creates the checker; off Android the result is null. The pointer is
    // valid only until that Bootstrap is freed.
    UpdateChecker* make_checker() {
        auto* boot = tree.root().add<Bootstrap>();
        return boot->get_checker();
    }

    // Steps the tree until the condition holds and returns false on timeout. The limit is real
    // time, because the network does not follow simulated time, and the short sleep leaves the
    // server room to work. The condition is tested before the clock, so one that already holds
    // returns true without a step.
    template <class Pred> bool run_until(Pred done, double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            tree.step(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Loads the file again on each call, so it reports what was really saved. A missing key reads
    // as "".
    std::string state(const char* key) {
        engine::ConfigFile cfg;
        cfg.load(Bootstrap::STATE_CFG);
        return engine::rec::as_s(cfg.get_value("pck", key, ""));
    }
};

} // namespace

// Parts are compared as numbers, so 1.9 comes before 1.10 although it sorts after it as text.
// Missing parts count as 0 ("1.2" equals "1.2.0"), and so does a part without digits ("x"), while
// a leading v is ignored.
TEST(UpdateVersions, ComparePartByPartAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        { "1.2", "1.2.0", 0 }, { "1.9", "1.10", -1 }, { "2.0", "1.99.99", 1 }, { "", "0.0.0", 0 },
        { "1.x", "1.0", 0 },   { "v3", "3", 0 },      { "0.1.0", "0.0.9", 1 },
    };
    for (auto& c : cases)
        EXPECT_EQ(UpdateChecker::_cmp_ver(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST_F(PackCycle, GoodForcedPackIsVerifiedRecordedThenPromotedAndMounted) {
    // The digest may come in capitals.
    std::string upper = pack_digest;
    // The cast matters because toupper is undefined for negative char values.
    for (auto& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    offer("2", true, upper);
    UpdateChecker* checker = make_checker();
    ASSERT_NE(checker, nullptr);
    bool must = false, done = false, restart = false;
    double last_pct = -1;
    checker->must_update.connect([&] { must = true; });
    checker->download_progress.connect([&](double p) { last_pct = p; });
    checker->download_done.connect([&](bool r) {
        done = true;
        restart = r;
    });
    checker->check();
    ASSERT_TRUE(run_until([&] { return done; }));
    EXPECT_TRUE(must);
    EXPECT_TRUE(restart);
    EXPECT_LE(last_pct, 100.0);
    // The finished file carries the pending name and the .part name is gone, so a pending file
    // stands for a complete, verified download.
    EXPECT_TRUE(fs::exists(user / "vandor_pending.zip"));
    EXPECT_FALSE(fs::exists(user / "vandor_pending.zip.part"));
    EXPECT_EQ(state("pending_version"), "2");
    // The version request carries the time as a query.
    ASSERT_GE(service.request_count(), 1);
    EXPECT_EQ(service.requests()[0].target.rfind("/android/version.json?t=", 0), 0u);

    engine::log::Capture cap;
    // Plays the next launch: the pending file becomes vandor.zip, its version moves from pending
    // to active, and the pack is mounted over the built-in files.
    Bootstrap::start_step();
    EXPECT_TRUE(cap.contains("[Bootstrap] PCK pending promovido para active"));
    EXPECT_TRUE(cap.contains("[Bootstrap] PCK de conteúdo montado: "));
    EXPECT_FALSE(fs::exists(user / "vandor_pending.zip"));
    EXPECT_TRUE(fs::exists(user / "vandor.zip"));
    EXPECT_EQ(Bootstrap::active_version(), "2");
    EXPECT_EQ(state("pending_version"), "");
    // The pack's marker now wins over the built-in file at the same path.
    EXPECT_EQ(engine::files::read_text("res://data/marker.txt").value_or(""), "from pack");
}

TEST_F(PackCycle, DigestMismatchDiscardsTheDownload) {
    // A digest of the right length but the wrong value, so the comparison itself has to reject it.
    offer("2", true, std::string(64, 'a'));
    UpdateChecker* checker = make_checker();
    bool failed = false;
    checker->download_failed.connect([&] { failed = true; });
    engine::log::Capture cap;
    checker->check();
    ASSERT_TRUE(run_until([&] { return failed; }));
    EXPECT_TRUE(
        cap.contains("[UpdateChecker] SHA256 não confere: " + pack_digest + " != " + std::string(64, 'a')));
    EXPECT_FALSE(fs::exists(user / "vandor_pending.zip"));
    EXPECT_FALSE(fs::exists(user / "vandor_pending.zip.part"));
    // No version may be recorded for a discarded file, just as neither the .part nor the pending
    // file may remain.
    EXPECT_EQ(state("pending_version"), "");
}

TEST_F(PackCycle, UncheckedContentIsRefused) {
    struct Case {
        std::string digest;
        std::string url;
    } cases[] = {
        { "", "" },                                         // no digest to verify against
        { "abc", "http://updates.example.org/vandor.zip" }, // not https:// and not this machine
    };
    for (auto& c : cases) {
        offer("2", false, c.digest, c.url);
        UpdateChecker* checker = make_checker();
        bool failed = false, optional = false;
        checker->optional_update.connect([&] { optional = true; });
        checker->download_failed.connect([&] { failed = true; });
        checker->check();
        ASSERT_TRUE(run_until([&] { return failed; }));
        // The offer is announced first and the download refused afterwards, so both signals are
        // expected.
        EXPECT_TRUE(optional);
        EXPECT_GE(service.request_count(), 1);
        EXPECT_FALSE(fs::exists(user / "vandor_pending.zip"));
        // Frees Bootstrap and its checker before the round ends. Their handlers refer to this
        // round's local flags, and the next round adds a new Bootstrap.
        tree.root().find_child("Bootstrap")->queue_free();
        tree.step(0);
    }
}

TEST_F(PackCycle, InterruptedDownloadIsNeverPromoted) {
    offer("2", true, pack_digest);
    // A slow pack: the run ends while it still trickles in.
    service.route("/packs/vandor.zip", { .body = pack_bytes, .piece = 16, .pause_s = 0.05 });
    UpdateChecker* checker = make_checker();
    checker->check();
    ASSERT_TRUE(run_until([&] { return checker->downloading(); }));
    tree.step(1.0 / 60.0);
    tree.root().find_child("Bootstrap")->queue_free();
    tree.step(0); // the checker and its download are gone mid-way
    service.stop();

    // The next launch finds no pending pack, so it promotes nothing and stays on baseline version
    // 1.
    Bootstrap::start_step();
    EXPECT_FALSE(fs::exists(user / "vandor.zip"));
    EXPECT_EQ(Bootstrap::active_version(), "1");
    EXPECT_EQ(engine::files::read_text("res://data/marker.txt").value_or(""), "built-in");
}

TEST_F(PackCycle, PackThatFailsToMountIsDeletedAndTheBaselineUsed) {
    write(user / "vandor.zip", "this is not a zip archive");
    engine::ConfigFile cfg;
    // The saved state claims version 5 is active and 6 is pending, but the only pack on disk is
    // the broken one.
    cfg.set_value("pck", "active_version", "5");
    cfg.set_value("pck", "pending_version", "6");
    ASSERT_TRUE(cfg.save(Bootstrap::STATE_CFG));
    engine::log::Capture cap;
    Bootstrap::start_step();
    EXPECT_TRUE(cap.contains("[Bootstrap] falha ao montar"));
    EXPECT_FALSE(fs::exists(user / "vandor.zip"));
    // Only the active version is cleared along with its file. The pending entry stays, and
    // active_version() falls back to the baseline.
    EXPECT_EQ(state("active_version"), "");
    EXPECT_EQ(state("pending_version"), "6");
    EXPECT_EQ(Bootstrap::active_version(), "1");
}

// Each answer must lead to its one expected signal. An error status, a body that is not JSON and
// JSON that is not an object all count as offline. An empty version or one equal to the baseline
// is up to date, and a required app version of 999.0 makes the app outdated.
TEST_F(PackCycle, VersionAnswers) {
    struct Case {
        int status;
        std::string body;
        const char* expected;
    } cases[] = {
        { 404, "{}", "offline" },
        { 200, "[1,2]", "offline" },
        { 200, "not json", "offline" },
        { 200, R"({"min_shell_version":"999.0","shell_update_url":"https://store.example/vandor"})",
          "outdated" },
        { 200, R"({"pck_version":"1"})", "up_to_date" }, // equal to the baseline in use
        { 200, R"({"pck_version":""})", "up_to_date" },
        // A version written as a number is still a version.
        { 200, R"({"pck_version":1})", "up_to_date" },
        { 200, R"({"pck_version":2})", "optional" },
    };
    for (auto& c : cases) {
        // Setting the same route again replaces the previous answer, so each round sees its own.
        service.route("/android/version.json", { .status = c.status, .body = c.body });
        UpdateChecker* checker = make_checker();
        std::string outcome, url;
        checker->offline.connect([&] { outcome = "offline"; });
        checker->up_to_date.connect([&] { outcome = "up_to_date"; });
        checker->shell_outdated.connect([&](const std::string& u) {
            outcome = "outdated";
            url = u;
        });
        checker->optional_update.connect([&] { outcome = "optional"; });
        checker->check();
        ASSERT_TRUE(run_until([&] { return !outcome.empty(); })) << c.body;
        EXPECT_EQ(outcome, c.expected) << c.body;
        if (outcome == "outdated") {
            EXPECT_EQ(url, "https://store.example/vandor");
        }
        // The handlers hold references to outcome and url, so the checker must be gone before
        // these go out of scope.
        tree.root().find_child("Bootstrap")->queue_free();
        tree.step(0);
    }
}

TEST_F(PackCycle, OffAndroidNothingHappens) {
    // Overrides the Android name set in SetUp. Even with a pack waiting, start_step must then
    // leave the files alone, write no state and send no request.
    engine::os::set_os_name_override("Linux");
    write(user / "vandor_pending.zip", pack_bytes);
    Bootstrap::start_step();
    EXPECT_TRUE(fs::exists(user / "vandor_pending.zip"));
    EXPECT_FALSE(fs::exists(user / "vandor.zip"));
    EXPECT_FALSE(fs::exists(user / "update_state.cfg"));
    EXPECT_EQ(make_checker(), nullptr);
    EXPECT_EQ(service.request_count(), 0);
}
