/*
 * Checks the bridge between the client and a web page, both in its desktop form, which has no
 * page, and as FakeWebBridge, which imitates one. Code reaches the current bridge through
 * web_bridge(); set_web_bridge swaps it for the whole process, and null brings the desktop one
 * back. The fake keeps functions, properties, listeners and storage in memory and records calls
 * and evaluated scripts. Callbacks placed on it work only while the client still holds them.
 */
#include "engine/platform/web_bridge.hpp"

#include <gtest/gtest.h>

using engine::FakeWebBridge;
using engine::Record;
using engine::WebValue;

TEST(WebBridge, DesktopHasNoPage) {
    // Makes the test independent of a bridge that an earlier one may have set.
    engine::set_web_bridge(nullptr);
    auto& b = engine::web_bridge();
    EXPECT_FALSE(b.available());
    EXPECT_FALSE(b.has_window());
    EXPECT_EQ(b.eval("1+1"), std::nullopt);
    EXPECT_FALSE(b.has_function("gdIsMobileWebForAuth"));
    EXPECT_EQ(b.call("gdIsMobileWebForAuth", {}), std::nullopt);
    EXPECT_FALSE(b.set_property("gdLoginCb", Record("x")));
    EXPECT_EQ(b.local_storage_item("vandor_signup_origin"), std::nullopt);
}

TEST(WebBridge, AccessorTakesATestBridgeAndRestoresTheDesktopOne) {
    auto fake = std::make_shared<FakeWebBridge>();
    engine::set_web_bridge(fake);
    EXPECT_EQ(&engine::web_bridge(), fake.get());
    EXPECT_TRUE(engine::web_bridge().available());
    // Needed beyond the check below: the bridge is shared, so the fake would otherwise stay in
    // place for later tests.
    engine::set_web_bridge(nullptr);
    EXPECT_FALSE(engine::web_bridge().available());
}

TEST(FakeWebBridge, PageFunctionsAreCalledAndRecorded) {
    FakeWebBridge page;
    page.page_functions["gdIsMobileWebForAuth"] = [](const std::vector<WebValue>&) { return Record(true); };
    EXPECT_TRUE(page.has_function("gdIsMobileWebForAuth"));
    EXPECT_FALSE(page.has_function("gdHideAuthForm"));
    EXPECT_EQ(page.call("gdIsMobileWebForAuth", {}), Record(true));
    EXPECT_EQ(page.call("gdHideAuthForm", {}), std::nullopt); // missing: nothing called
    EXPECT_EQ(page.calls_to("gdIsMobileWebForAuth"), 1);
    EXPECT_EQ(page.calls_to("gdHideAuthForm"), 0);

    page.eval_handler = [](std::string_view s) -> std::optional<Record> {
        return s == "navigator.userAgent" ? std::optional<Record>("Mobile") : std::nullopt;
    };
    EXPECT_EQ(page.eval("navigator.userAgent"), Record("Mobile"));
    EXPECT_EQ(page.eval("broken("), std::nullopt);
    // A script is recorded even when the handler gives no result for it, unlike a call to a
    // missing function, which is not counted.
    EXPECT_EQ(page.evaluated, (std::vector<std::string> { "navigator.userAgent", "broken(" }));
}

TEST(FakeWebBridge, CallbacksOnWindowLiveAsLongAsTheClientHoldsThem) {
    FakeWebBridge page;
    std::vector<Record> got;
    auto login = engine::make_web_callback([&](const std::vector<Record>& args) { got = args; });
    ASSERT_TRUE(page.set_property("gdLoginCb", login));
    EXPECT_TRUE(page.has_function("gdLoginCb"));

    // The page form hands the callback back through gdShowAuthForm and calls it on submit.
    page.page_functions["gdShowAuthForm"] = [&](const std::vector<WebValue>& args) {
        EXPECT_EQ(std::get<Record>(args.at(0)), "login");
        // The form submits while gdShowAuthForm is still running, so the values have already
        // arrived when call() returns.
        std::get<engine::WebCallbackRef>(args.at(1))->invoke({ "ana", "s3cret" });
        return Record(nullptr);
    };
    page.call("gdShowAuthForm", { Record("login"), login });
    EXPECT_EQ(got, (std::vector<Record> { "ana", "s3cret" }));
    // Stops the test here if no call was recorded, since the next line dereferences the result.
    ASSERT_NE(page.last_call("gdShowAuthForm"), nullptr);
    // The record keeps plain values only, so a callback argument appears as the text "[callback]".
    EXPECT_EQ(page.last_call("gdShowAuthForm")->args, (std::vector<Record> { "login", "[callback]" }));

    // The number of arguments is not checked on the way: all three arrive and replace the two from
    // before.
    EXPECT_TRUE(page.invoke_window_callback("gdLoginCb", { "bia", "pw", "extra" }));
    EXPECT_EQ(got.size(), 3u);

    login.reset(); // released by the client: the page can no longer reach it
    EXPECT_FALSE(page.invoke_window_callback("gdLoginCb", { "x", "y" }));
    EXPECT_FALSE(page.has_function("gdLoginCb"));

    auto again = engine::make_web_callback([](const std::vector<Record>&) {});
    // The client still holds this callback, so the null below comes from the deletion and not from
    // a released reference.
    page.set_property("gdLoginCb", again);
    page.delete_property("gdLoginCb");
    EXPECT_EQ(page.window_callback("gdLoginCb"), nullptr);
}

TEST(FakeWebBridge, PropertiesEventsAndLocalStorage) {
    FakeWebBridge page;
    page.set_property("flag", Record(3));
    EXPECT_EQ(page.get_property("flag"), Record(3));
    page.delete_property("flag");
    EXPECT_EQ(page.get_property("flag"), std::nullopt);

    int leaves = 0;
    auto on_leave = engine::make_web_callback([&](const std::vector<Record>&) { ++leaves; });
    page.add_event_listener("beforeunload", on_leave);
    // The result is the number of listeners that ran, so an event nobody listens to gives 0.
    EXPECT_EQ(page.raise_event("beforeunload"), 1);
    EXPECT_EQ(page.raise_event("resize"), 0);
    on_leave.reset();
    // A released listener is neither run nor counted, which is why leaves stays at 1.
    EXPECT_EQ(page.raise_event("beforeunload"), 0);
    EXPECT_EQ(leaves, 1);

    page.local_storage["vandor_signup_origin"] = "landing";
    EXPECT_EQ(page.local_storage_item("vandor_signup_origin"), "landing");
    EXPECT_EQ(page.local_storage_item("other"), std::nullopt);

    // A page whose window cannot be reached takes nothing.
    page.window_reachable = false;
    EXPECT_FALSE(page.set_property("gdLoginCb", Record(1)));
    EXPECT_FALSE(page.has_function("gdShowAuthForm"));
}
