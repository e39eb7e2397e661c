/*
 * Tests the bridge between the game and a login form owned by the web page, with a fake page in
 * place of the browser. Calls go out as page functions, except the error text, which is sent as a
 * script statement; submissions come back through callbacks that the bridge sets on window while
 * the form is shown. The operating system name and the web bridge are global, so the fixture sets
 * both before a test makes its bridge and clears them afterwards.
 */
#include "client/services/web_input_bridge.hpp"
#include "engine/core/record.hpp"
#include "engine/platform/os.hpp"

#include <gtest/gtest.h>
#include <memory>

using namespace vandor;
using engine::FakeWebBridge;
using engine::Record;

namespace {

struct WebForm : ::testing::Test {
    std::shared_ptr<FakeWebBridge> page = std::make_shared<FakeWebBridge>();
    int asked = 0;

    void SetUp() override {
        engine::os::set_os_name_override("Web");
        engine::set_web_bridge(page);
        page->page_functions["gdIsMobileWebForAuth"] = [this](auto&) {
            ++asked;
            return Record(true);
        };
        // The bridge skips functions the page doesn't have, so these stubs must exist for calls to
        // be recorded.
        for (const char* f :
             { "gdShowAuthForm", "gdHideAuthForm", "gdSetAuthError", "gdSetAuthSubmitDisabled" })
            page->page_functions[f] = [](auto&) { return Record(); };
    }
    void TearDown() override {
        engine::set_web_bridge(nullptr);
        engine::os::set_os_name_override(std::nullopt);
    }
};

// What the page's script would see: the literal inside window.gdSetAuthError(...), decoded.
std::string argument_seen_by_page(const std::string& statement) {
    const std::string head = "window.gdSetAuthError(";
    EXPECT_EQ(statement.rfind(head, 0), 0u) << statement;
    // Drops the closing parenthesis and semicolon. For the text x the statement is 22 + 3 + 2 = 27
    // characters, and 27 - 22 - 2 leaves the 3 of the quoted literal.
    std::string literal = statement.substr(head.size(), statement.size() - head.size() - 2);
    // Our literal is valid JSON apart from \' which JSON lacks.
    std::string json;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\\' && i + 1 < literal.size() && literal[i + 1] == '\'') {
            json += '\'';
            ++i;
        } else {
            json += literal[i];
            // The character after a backslash is copied along with it. Otherwise the second half
            // of an escaped backslash could be taken as the start of a new escape when an
            // apostrophe follows.
            if (literal[i] == '\\' && i + 1 < literal.size()) json += literal[++i];
        }
    }
    auto r = engine::parse_record(json);
    EXPECT_TRUE(r && r->is_string()) << json;
    // EXPECT doesn't stop the test, so a literal that failed to parse has to yield something here.
    return r && r->is_string() ? r->get<std::string>() : "";
}

} // namespace

TEST_F(WebForm, OffTheWebNothingReachesThePage) {
    for (const char* os : { "Linux", "Android" }) {
        engine::os::set_os_name_override(os);
        WebInputBridge bridge;
        int signals = 0;
        bridge.login_submitted.connect([&](const auto&, const auto&) { ++signals; });
        EXPECT_FALSE(bridge.is_web_mobile());
        bridge.show_auth_form("login");
        bridge.set_error("x");
        bridge.set_submit_disabled(true);
        bridge.hide_auth_form();
        EXPECT_TRUE(page->calls.empty()) << os;
        EXPECT_TRUE(page->evaluated.empty()) << os;
        // False means that no callback was there to call: show_auth_form set none.
        EXPECT_FALSE(page->invoke_window_callback("gdLoginCb", { Record("a"), Record("b") }));
        EXPECT_EQ(signals, 0);
    }
}

TEST_F(WebForm, PageIsAskedOnceAndAFalseOrMissingAnswerMeansOwnForm) {
    WebInputBridge bridge;
    EXPECT_TRUE(bridge.is_web_mobile());
    EXPECT_TRUE(bridge.is_web_mobile());
    // The answer is kept per bridge, so each changed page below needs a new bridge to be noticed.
    EXPECT_EQ(asked, 1);

    page->page_functions["gdIsMobileWebForAuth"] = [](auto&) { return Record(0); };
    WebInputBridge falsy;
    EXPECT_FALSE(falsy.is_web_mobile());
    page->page_functions.erase("gdIsMobileWebForAuth");
    WebInputBridge missing;
    EXPECT_FALSE(missing.is_web_mobile());
}

TEST_F(WebForm, SubmissionsBecomeSignalsUntilTheFormIsHidden) {
    WebInputBridge bridge;
    std::vector<std::string> got;
    bridge.login_submitted.connect(
        [&](const std::string& u, const std::string& p) { got.push_back(u + "|" + p); });
    bridge.register_submitted.connect([&](const std::string& u, const std::string& p, const std::string& e) {
        got.push_back(u + "|" + p + "|" + e);
    });
    bridge.show_auth_form("register");
    ASSERT_EQ(page->calls_to("gdShowAuthForm"), 1);
    EXPECT_EQ(page->last_call("gdShowAuthForm")->args[0], Record("register"));

    // True says only that the callback exists; one value is too few and raises no signal.
    EXPECT_TRUE(page->invoke_window_callback("gdLoginCb", { Record("ana") })); // too few: ignored
    // Values beyond the second are dropped, and the spaces around the second one are kept.
    page->invoke_window_callback("gdLoginCb", { Record("ana"), Record(" s3cr3t "), Record("extra") });
    // Registering needs three values. The count decides, not the content: two are ignored, while
    // an empty third goes through.
    page->invoke_window_callback("gdRegisterCb", { Record("bob"), Record("pw") });
    page->invoke_window_callback("gdRegisterCb", { Record("bob"), Record("pw"), Record("") });
    EXPECT_EQ(got, (std::vector<std::string> { "ana| s3cr3t ", "bob|pw|" }));

    bridge.hide_auth_form();
    EXPECT_EQ(page->calls_to("gdHideAuthForm"), 1);
    // Hiding takes the callbacks off window, so a late submission finds nothing to call.
    EXPECT_EQ(page->window_callback("gdLoginCb"), nullptr);
    EXPECT_EQ(page->window_callback("gdRegisterCb"), nullptr);
    EXPECT_FALSE(page->invoke_window_callback("gdLoginCb", { Record("x"), Record("y") }));
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(WebForm, ErrorTextReachesThePageUnchanged) {
    WebInputBridge bridge;
    const std::string texts[] = {
        "",
        "Usuário ou senha inválidos",
        "it's a \"quote\" \\ back\nslash\r\ttab",
        "');alert(1);//",
        "line\xE2\x80\xA8separator</script>",
    };
    for (const auto& t : texts) {
        // Cleared each round so that index 0 is the statement for this text.
        page->evaluated.clear();
        bridge.set_error(t);
        ASSERT_EQ(page->evaluated.size(), 1u);
        EXPECT_EQ(argument_seen_by_page(page->evaluated[0]), t);
        // A raw line break would end the script's string literal early, so it has to travel as an
        // escape.
        EXPECT_EQ(page->evaluated[0].find('\n'), std::string::npos);
    }
    bridge.set_submit_disabled(true);
    EXPECT_EQ(page->last_call("gdSetAuthSubmitDisabled")->args[0], Record(true));
}

TEST_F(WebForm, MissingPageFunctionsAreSkippedSilently) {
    page->page_functions.erase("gdShowAuthForm");
    page->page_functions.erase("gdSetAuthError");
    WebInputBridge bridge;
    bridge.show_auth_form();
    bridge.set_error("x");
    EXPECT_TRUE(page->evaluated.empty());
    // Setting the callbacks doesn't depend on the page having a function to show the form.
    EXPECT_NE(page->window_callback("gdLoginCb"), nullptr); // callbacks are still set on window
}
