/*
 * Runs the HTTP client against small servers on this machine and checks what it reports for bodies
 * in memory, downloads to disk and https. A request starts with get() or download(), which refuse
 * bad input at once through their return value. Later failures show only in state() and error(),
 * after poll() has been called until the client is no longer busy. The helpers do that polling.
 * The download tests share a temporary folder, and the https tests share a TLS server with its own
 * test CA.
 */
#include "engine/net/http_client.hpp"
#include "support/net_http_server.hpp"
#include "support/net_test_certs.hpp"
#include "support/net_wait.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using engine::HttpClient;
using State = HttpClient::State;
using testkit::HttpTestServer;
namespace fs = std::filesystem;

// Polls the client before each check of the condition, because a request gets on only through
// poll(). The result is that of the wait, so callers assert it to catch a request that hangs.
bool pump(HttpClient& c, const std::function<bool()>& cond, double seconds = 10.0) {
    return testkit::wait_until(
        [&] {
            c.poll();
            return cond();
        },
        seconds);
}

// Waits for any end of the request, including failure, so a test still has to check state()
// afterwards.
bool finish(HttpClient& c) {
    return pump(c, [&] { return !c.busy(); });
}

// Opened in binary mode so that no platform changes line endings, and the bytes can be compared
// exactly.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes a body whose bytes depend on their position, so that lost, repeated or swapped pieces show
// up in a comparison. The letters go up by 7, and i / 251 shifts them by one more every 251 bytes:
// byte 251 is (1757 + 1) % 26 = 16, a 'q', where the plain sequence would give 'p'.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

// A fresh folder for downloaded files, removed afterwards.
class HttpDownload : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep test processes that run side by side out of each
        // other's folder.
        dir = fs::temp_directory_path() / ("vandor_http_" + std::to_string(::getpid()) + "_" + info->name());
        // Leftovers of an earlier run with the same name would spoil the checks that a file does
        // not exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so a failed cleanup
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

// https may go to any host, plain http only to this machine. The host is judged as a whole, so
// 127.0.0.1.example.com is refused although it begins like a loopback address. Spaces and line
// breaks are refused too.
TEST(HttpClientAddress, OnlyHttpsAndLoopbackHttpAreAllowed) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        { "https://example.com/x", true },
        { "HTTPS://EXAMPLE.COM/x", true },
        { "https://10.0.0.1:8443/pack.pck", true },
        { "http://127.0.0.1:1234/", true },
        { "http://127.9.8.7/", true },
        { "http://localhost/version.json", true },
        { "http://[::1]:80/", true },
        { "http://example.com/", false },
        { "http://10.0.0.1/", false },
        { "http://127.0.0.1.example.com/", false },
        { "http://localhost.example.com/", false },
        { "ftp://127.0.0.1/", false },
        { "file:///etc/passwd", false },
        { "127.0.0.1/x", false },
        { "example.com", false },
        { "", false },
        { "https://", false },
        { "https://exa mple.com/", false },
        { "https://example.com/\n", false },
        { "ws://127.0.0.1/", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HttpClient::is_allowed_url(c.url), c.allowed) << c.url;
        if (c.allowed) continue; // no requests to the outside from tests
        HttpClient client;
        // A refused address never becomes a request: get() returns the error, the client stays
        // idle, and error() still has a text to show.
        EXPECT_EQ(client.get(c.url, 1.0), engine::NET_ERR_BAD_ADDRESS) << c.url;
        EXPECT_EQ(client.state(), State::Idle) << c.url;
        EXPECT_FALSE(client.error().empty()) << c.url;
    }
}

TEST(HttpClient, GetReportsStatusAndBody) {
    HttpTestServer server;
    server.route("/ok", { .body = "hello", .content_type = "text/plain" });
    server.route("/boom", { .status = 500, .body = "oops" });
    server.route("/empty", { .status = 204 });
    struct Case {
        const char* path;
        int status;
        const char* body;
    };
    const Case cases[] = {
        { "/ok", 200, "hello" },  { "/ok?t=1735600000", 200, "hello" },
        { "/boom", 500, "oops" }, { "/nothing-here", 404, "not found" },
        { "/empty", 204, "" },
    };
    for (const Case& k : cases) {
        HttpClient c;
        ASSERT_EQ(c.get(server.url(k.path), 5.0), engine::NET_OK) << k.path;
        EXPECT_EQ(c.state(), State::Requesting);
        ASSERT_TRUE(finish(c)) << k.path;
        // Done means that a complete answer arrived, whatever its status. A 404 or 500 therefore
        // ends as Done too, and callers must look at status_code().
        EXPECT_EQ(c.state(), State::Done) << k.path << " " << c.error();
        EXPECT_EQ(c.status_code(), k.status) << k.path;
        EXPECT_EQ(c.body(), k.body) << k.path;
        EXPECT_EQ(c.bytes_received(), static_cast<int64_t>(std::string_view(k.body).size())) << k.path;
    }
    auto reqs = server.requests();
    // One request for each case, in the order of the table, which is why index 1 below is the
    // address with a query.
    ASSERT_EQ(reqs.size(), std::size(cases));
    EXPECT_EQ(reqs[1].method, "GET");
    EXPECT_EQ(reqs[1].target, "/ok?t=1735600000");
    EXPECT_NE(reqs[1].headers["user-agent"].find("vandor"), std::string::npos);
}

TEST(HttpClient, LocalhostByName) {
    HttpTestServer server;
    server.route("/v", { .body = "named" });
    HttpClient c;
    ASSERT_EQ(c.get(server.url_localhost("/v"), 5.0), engine::NET_OK);
    ASSERT_TRUE(finish(c));
    EXPECT_EQ(c.state(), State::Done) << c.error();
    EXPECT_EQ(c.body(), "named");
}

TEST(HttpClient, TimeLimitFailsTheRequest) {
    HttpTestServer server;
    server.route("/slow", { .body = "late", .delay_s = 30.0 });
    HttpClient c;
    // The answer would take 30 s, so only the limit of 0.3 s can end the request within the 10 s
    // that finish() waits.
    ASSERT_EQ(c.get(server.url("/slow"), 0.3), engine::NET_OK);
    ASSERT_TRUE(finish(c));
    EXPECT_EQ(c.state(), State::Failed);
    EXPECT_TRUE(c.timed_out());
    // The status stays 0 because no answer arrived before the limit.
    EXPECT_EQ(c.status_code(), 0);
    EXPECT_EQ(c.body(), "");
}

TEST(HttpClient, BodyWithinTheTimeLimitSucceeds) {
    HttpTestServer server;
    server.route("/ok", { .body = "x", .delay_s = 0.05 });
    HttpClient c;
    ASSERT_EQ(c.get(server.url("/ok"), 10.0), engine::NET_OK);
    ASSERT_TRUE(finish(c));
    EXPECT_EQ(c.state(), State::Done);
    EXPECT_FALSE(c.timed_out());
}

TEST(HttpClient, RefusedConnectionFails) {
    std::string url;
    {
        // This server exists only to obtain an address with a real port. It is gone at the end of
        // the block, so nothing listens there when the client connects.
        HttpTestServer gone;
        url = gone.url("/x");
    }
    HttpClient c;
    // Starting the request succeeds. The refusal is found out later, while polling.
    ASSERT_EQ(c.get(url, 5.0), engine::NET_OK);
    ASSERT_TRUE(finish(c));
    EXPECT_EQ(c.state(), State::Failed);
    EXPECT_FALSE(c.timed_out());
    EXPECT_FALSE(c.error().empty());
}

TEST(HttpClient, BusyWhileRequestingAndReusableAfter) {
    HttpTestServer server;
    server.route("/a", { .body = "first" });
    server.route("/b", { .status = 404, .body = "second!" });
    HttpClient c;
    ASSERT_EQ(c.get(server.url("/a"), 5.0), engine::NET_OK);
    // A second get() during a request is turned down and leaves the first one undisturbed, as its
    // body below shows.
    EXPECT_EQ(c.get(server.url("/b"), 5.0), engine::NET_ERR_BUSY);
    ASSERT_TRUE(finish(c));
    EXPECT_EQ(c.body(), "first");
    ASSERT_EQ(c.get(server.url("/b"), 5.0), engine::NET_OK);
    // Starting again clears the old result at once, so status and body of the last request cannot
    // be mistaken for the new one's.
    EXPECT_EQ(c.status_code(), 0);
    EXPECT_EQ(c.body(), "");
    ASSERT_TRUE(finish(c));
    EXPECT_EQ(c.status_code(), 404);
    EXPECT_EQ(c.body(), "second!");
}

TEST(HttpClient, BodyOverTheLimitFails) {
    HttpTestServer server;
    server.route("/known", { .body = std::string(5000, 'x') });
    // A chunked answer does not announce its size, so here the limit can only take effect while
    // the body arrives.
    server.route("/chunked", { .body = std::string(5000, 'x'), .length = HttpTestServer::Length::Chunked });
    for (const char* path : { "/known", "/chunked" }) {
        HttpClient c;
        c.set_max_body_size(1000);
        ASSERT_EQ(c.get(server.url(path), 5.0), engine::NET_OK);
        ASSERT_TRUE(finish(c));
        EXPECT_EQ(c.state(), State::Failed) << path;
        EXPECT_LE(c.body().size(), 1000u) << path;
    }
}

TEST(HttpClient, CancelStopsTheRequest) {
    HttpTestServer server;
    server.route("/slow", { .body = "late", .delay_s = 30.0 });
    HttpClient c;
    ASSERT_EQ(c.get(server.url("/slow"), 0.0), engine::NET_OK);
    for (int i = 0; i < 5; ++i)
        c.poll();
    c.cancel();
    EXPECT_EQ(c.state(), State::Cancelled);
    // Polling after a cancel must not bring the request back or change its state.
    c.poll();
    EXPECT_EQ(c.state(), State::Cancelled);
    EXPECT_EQ(c.body(), "");
}

TEST_F(HttpDownload, WritesTheFileAndReportsProgress) {
    HttpTestServer server;
    const std::string body = pattern(256 * 1024);
    // Eight pieces with pauses between them give the client time to be seen with part of the file.
    server.route("/pack.pck", { .body = body, .piece = 32 * 1024, .pause_s = 0.02 });
    HttpClient c;
    std::string path = file("pending.pck");
    ASSERT_EQ(c.download(server.url("/pack.pck"), path, 0.0), engine::NET_OK);
    bool saw_partial = false;
    int64_t last = 0;
    bool monotonic = true;
    ASSERT_TRUE(pump(c, [&] {
        if (c.bytes_received() < last) monotonic = false;
        last = c.bytes_received();
        // Partial progress counts only if the total is already known at that moment, as a progress
        // bar would need it.
        if (c.total_bytes() == static_cast<int64_t>(body.size()) && last > 0 && last < c.total_bytes()) {
            saw_partial = true;
        }
        return !c.busy();
    }));
    EXPECT_EQ(c.state(), State::Done) << c.error();
    EXPECT_EQ(c.status_code(), 200);
    EXPECT_TRUE(saw_partial);
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(c.bytes_received(), static_cast<int64_t>(body.size()));
    EXPECT_EQ(c.total_bytes(), static_cast<int64_t>(body.size()));
    EXPECT_EQ(c.body(), ""); // downloads do not keep the body in memory
    EXPECT_EQ(read_file(path), body);
}

TEST_F(HttpDownload, TotalStaysUnknownWithoutContentLength) {
    HttpTestServer server;
    const std::string body = pattern(100 * 1024);
    server.route(
        "/chunked",
        { .body = body, .length = HttpTestServer::Length::Chunked, .piece = 20000, .pause_s = 0.01 });
    // Here the body has neither a length nor chunks, and ends when the server closes the
    // connection.
    server.route("/closed",
                 { .body = body, .length = HttpTestServer::Length::None, .piece = 20000, .pause_s = 0.01 });
    for (const char* route : { "/chunked", "/closed" }) {
        HttpClient c;
        // Adding 1 skips the leading slash, so "/chunked" becomes chunked.pck.
        std::string path = file(std::string(route + 1) + ".pck");
        ASSERT_EQ(c.download(server.url(route), path, 10.0), engine::NET_OK);
        bool total_seen = false;
        ASSERT_TRUE(pump(c, [&] {
            // Remembers a total seen at any poll, so one that appeared only for a while would be
            // noticed too.
            total_seen = total_seen || c.total_bytes() != -1;
            return !c.busy();
        }));
        EXPECT_EQ(c.state(), State::Done) << route << " " << c.error();
        EXPECT_FALSE(total_seen) << route;
        EXPECT_EQ(c.total_bytes(), -1) << route;
        EXPECT_EQ(c.bytes_received(), static_cast<int64_t>(body.size())) << route;
        EXPECT_EQ(read_file(path), body) << route;
    }
}

TEST_F(HttpDownload, CancelRemovesThePartialFile) {
    HttpTestServer server;
    // 64 pieces with a second between them take about a minute, so the cancel surely lands in the
    // middle of the body.
    server.route("/pack.pck", { .body = pattern(64 * 1024), .piece = 1024, .pause_s = 1.0 });
    HttpClient c;
    std::string path = file("pending.pck");
    ASSERT_EQ(c.download(server.url("/pack.pck"), path), engine::NET_OK);
    // Waits for the first bytes so that there is a partial file to remove.
    ASSERT_TRUE(pump(c, [&] { return c.bytes_received() > 0; }));
    EXPECT_TRUE(fs::exists(path));
    c.cancel();
    EXPECT_EQ(c.state(), State::Cancelled);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(HttpDownload, BrokenTransferFailsAndRemovesThePartialFile) {
    // Held by pointer so that the test can destroy the server while the transfer is running.
    auto server = std::make_unique<HttpTestServer>();
    server->route("/pack.pck", { .body = pattern(64 * 1024), .piece = 1024, .pause_s = 1.0 });
    HttpClient c;
    std::string path = file("pending.pck");
    ASSERT_EQ(c.download(server->url("/pack.pck"), path), engine::NET_OK);
    ASSERT_TRUE(pump(c, [&] { return c.bytes_received() > 0; }));
    server.reset(); // cuts the connection mid-body
    ASSERT_TRUE(finish(c));
    EXPECT_EQ(c.state(), State::Failed);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(HttpDownload, DownloadOverItsLimitFailsAndLeavesNoFile) {
    HttpTestServer server;
    server.route("/known", { .body = pattern(50000) });
    server.route("/chunked",
                 { .body = pattern(50000), .length = HttpTestServer::Length::Chunked, .piece = 4096 });
    for (const char* route : { "/known", "/chunked" }) {
        HttpClient c;
        c.set_max_download_size(10000);
        std::string path = file("big.pck");
        ASSERT_EQ(c.download(server.url(route), path, 5.0), engine::NET_OK);
        ASSERT_TRUE(finish(c));
        EXPECT_EQ(c.state(), State::Failed) << route;
        // The limit holds for what is counted as received, whether the size was announced or only
        // found out on the way.
        EXPECT_LE(c.bytes_received(), 10000) << route;
        EXPECT_FALSE(fs::exists(path)) << route;
    }
}

TEST_F(HttpDownload, UnwritableFileIsRefusedAtOnce) {
    HttpTestServer server;
    HttpClient c;
    // The folder does not exist, so the file cannot be opened. This is found before anything is
    // sent, as the request count of 0 shows.
    EXPECT_EQ(c.download(server.url("/x"), file("no/such/folder/x.pck")), engine::NET_ERR_FILE);
    EXPECT_EQ(c.state(), State::Idle);
    EXPECT_EQ(c.download(server.url("/x"), ""), engine::NET_ERR_FILE);
    EXPECT_EQ(server.request_count(), 0);
}

TEST_F(HttpDownload, NotAllowedAddressCreatesNoFile) {
    HttpClient c;
    std::string path = file("x.pck");
    EXPECT_EQ(c.download("http://example.com/x.pck", path), engine::NET_ERR_BAD_ADDRESS);
    // The address is checked before the file is created, so a refused download leaves nothing
    // behind.
    EXPECT_FALSE(fs::exists(path));
}

// --- https:// against a loopback TLS server with a certificate made for the test ---

class HttpsClient : public ::testing::Test {
protected:
    // The certificate and key are given when the server is constructed, so this is done in the
    // constructor's initialiser list and not in SetUp().
    HttpsClient()
        : server(HttpTestServer::Options { testkit::test_certificates().cert_pem,
                                           testkit::test_certificates().key_pem }) {
        server.route("/version.json",
                     { .body = R"({"pck_version":"3"})", .content_type = "application/json" });
    }
    HttpTestServer server;
    std::string ca_file = testkit::write_temp_file("ca.pem", testkit::test_certificates().ca_pem);
};

TEST_F(HttpsClient, TrustedWhenTheTestCaIsGiven) {
    // The certificate has to be accepted for both forms of the address, the number and the name.
    for (const std::string& url : { server.url("/version.json"), server.url_localhost("/version.json") }) {
        HttpClient c;
        c.set_ca_file(ca_file);
        ASSERT_EQ(c.get(url, 5.0), engine::NET_OK) << url;
        ASSERT_TRUE(finish(c));
        EXPECT_EQ(c.state(), State::Done) << url << " " << c.error();
        EXPECT_EQ(c.status_code(), 200);
        EXPECT_EQ(c.body(), R"({"pck_version":"3"})");
    }
}

TEST_F(HttpsClient, FollowsRedirectsToHttpsOnly) {
    // The route is added here because its target needs the address of the running server.
    server.route("/moved", { .status = 302, .headers = { { "Location", server.url("/version.json") } } });
    HttpClient c;
    c.set_ca_file(ca_file);
    ASSERT_EQ(c.get(server.url("/moved"), 5.0), engine::NET_OK);
    ASSERT_TRUE(finish(c));
    EXPECT_EQ(c.state(), State::Done) << c.error();
    // The client reports the status of the final answer, not the 302 that led to it.
    EXPECT_EQ(c.status_code(), 200);
    EXPECT_EQ(c.body(), R"({"pck_version":"3"})");

    // A redirect may not lead to plain http, not even on this machine.
    HttpTestServer plain;
    plain.route("/version.json", { .body = "plain" });
    server.route("/down", { .status = 302, .headers = { { "Location", plain.url("/version.json") } } });
    HttpClient d;
    d.set_ca_file(ca_file);
    ASSERT_EQ(d.get(server.url("/down"), 5.0), engine::NET_OK);
    ASSERT_TRUE(finish(d));
    EXPECT_EQ(d.state(), State::Failed);
    EXPECT_EQ(d.body(), "");
    // The redirect is refused before any request goes out, so the plain server never hears of it.
    EXPECT_EQ(plain.request_count(), 0);
}

TEST_F(HttpsClient, RefusedWithoutTheTestCa) {
    HttpClient c;
    ASSERT_EQ(c.get(server.url("/version.json"), 5.0), engine::NET_OK);
    ASSERT_TRUE(finish(c));
    EXPECT_EQ(c.state(), State::Failed);
    // The connection fails while the certificate is checked, before any HTTP answer, so there is
    // no status.
    EXPECT_EQ(c.status_code(), 0);
    EXPECT_EQ(c.body(), "");
}

TEST_F(HttpsClient, RefusedWhenTheCertificateNamesAnotherHost) {
    testkit::TestCertificates other = testkit::make_test_certificates({ "DNS:other.invalid" });
    HttpTestServer wrong(HttpTestServer::Options { other.cert_pem, other.key_pem });
    wrong.route("/version.json", { .body = "{}" });
    HttpClient c;
    // The matching CA is given, so the issuer is accepted and only the wrong host name is left as
    // a reason to fail.
    c.set_ca_file(testkit::write_temp_file("other-ca.pem", other.ca_pem));
    ASSERT_EQ(c.get(wrong.url("/version.json"), 5.0), engine::NET_OK);
    ASSERT_TRUE(finish(c));
    EXPECT_EQ(c.state(), State::Failed);
}

} // namespace
