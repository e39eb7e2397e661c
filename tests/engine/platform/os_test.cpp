/*
 * Checks the system helpers: platform name, clocks, version, opening of web addresses and the quit
 * request. The name override, the open hook and the quit flag are shared by the whole process, so
 * each test that sets one of them puts it back before it ends. No test starts a browser: addresses
 * go to a recording hook or stop at the headless check.
 */
#include "engine/core/log.hpp"
#include "engine/platform/os.hpp"

#include <chrono>
#include <gtest/gtest.h>

namespace os = engine::os;

TEST(Os, NameIsLinuxUnlessOverridden) {
    EXPECT_EQ(os::os_name(), "Linux");
    EXPECT_FALSE(os::is_android());
    os::set_os_name_override("Android");
    EXPECT_EQ(os::os_name(), "Android");
    EXPECT_TRUE(os::is_android());
    os::set_os_name_override(std::nullopt);
    EXPECT_EQ(os::os_name(), "Linux");
}

TEST(Os, ClocksAdvanceAndAgree) {
    const uint64_t us0 = os::ticks_usec();
    const uint64_t ms0 = os::ticks_msec();
    // Poll until the millisecond clock moves, with a deadline instead of a sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (os::ticks_msec() == ms0 && std::chrono::steady_clock::now() < deadline) {
    }
    const uint64_t ms1 = os::ticks_msec();
    const uint64_t us1 = os::ticks_usec();
    EXPECT_GT(ms1, ms0);
    // The microsecond readings enclose the millisecond ones, so their span is at least as long.
    // Whole milliseconds can overstate the time passed by almost one, hence the minus 1: going
    // from 10 to 11 may take just a few microseconds.
    EXPECT_GE(us1 - us0, 1000u * (ms1 - ms0 - 1));
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The second may roll over between the two readings, so a difference of one is accepted.
    EXPECT_LE(std::abs(os::unix_time() - now), 1);
    EXPECT_NEAR(os::unix_time_precise(), double(now), 2.0);
}

TEST(Os, VersionComesFromTheBuild) {
    EXPECT_EQ(os::app_version(), VANDOR_VERSION);
    EXPECT_FALSE(os::app_version().empty());
}

TEST(Os, OnlyWebAddressesAreOpened) {
    std::vector<std::string> launched;
    os::set_shell_open_hook([&](const std::string& url) {
        launched.push_back(url);
        return true;
    });
    struct Case {
        std::string url;
        bool ok;
    };
    // An address needs http or https at its very start and a host after it. Spaces, line breaks
    // and excessive length are refused, which keeps an address from carrying extra arguments.
    const Case cases[] = {
        { "https://store.example/app?id=1&x=2", true },
        { "http://example.org/download", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://", false },
        { "https:///path", false },
        { "https://a.example/ --option", false },
        { "https://a.example/\nrm", false },
        { "-https://a.example/", false },
        { "https://a.example/" + std::string(5000, 'a'), false },
        { "", false },
    };
    engine::log::Capture cap;
    for (const auto& c : cases) {
        // Emptied for each case, so the size below counts this address alone: one launch if
        // accepted, none if refused.
        launched.clear();
        EXPECT_EQ(os::shell_open(c.url), c.ok) << c.url;
        EXPECT_EQ(launched.size(), c.ok ? 1u : 0u) << c.url;
        if (c.ok) {
            EXPECT_EQ(launched[0], c.url);
            EXPECT_EQ(os::last_shell_open(), c.url);
        }
    }
    EXPECT_TRUE(cap.contains("Refused to open address"));
    // The hook refers to the local list, so it has to go before the test returns. Removing it also
    // clears the last opened address.
    os::set_shell_open_hook(nullptr);
    EXPECT_EQ(os::last_shell_open(), "");
}

TEST(Os, QuitRequestIsRecorded) {
    os::clear_quit_request();
    EXPECT_FALSE(os::quit_requested());
    os::request_quit(3);
    EXPECT_TRUE(os::quit_requested());
    EXPECT_EQ(os::exit_code(), 3);
    os::clear_quit_request();
    EXPECT_FALSE(os::quit_requested());
}

TEST(Os, HeadlessRunsLaunchNoBrowser) {
    os::set_shell_open_hook(nullptr);
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    // With no hook set, the dummy video driver is what marks the run as headless. The call still
    // succeeds and records the address.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::log::Capture cap;
    EXPECT_TRUE(os::shell_open("https://example.org/app"));
    EXPECT_TRUE(cap.contains("Headless: not opening https://example.org/app"));
    EXPECT_EQ(os::last_shell_open(), "https://example.org/app");
    if (before)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}
