/*
 * Checks that parse_args turns a list of arguments into the client's options, fills in defaults
 * for what is not given, and returns an empty result when an argument is malformed.
 */
#include "client/app.hpp"

#include <gtest/gtest.h>

using vandor::parse_args;

TEST(AppOptions, ParsesEveryOption) {
    auto o = parse_args({ "--headless", "--frames", "30", "--screenshot", "/tmp/a.png", "--server",
                          "ws://127.0.0.1:9/ws", "--user-dir", "/tmp/u", "--content", "/tmp/c",
                          "--fixed-step", "--size", "800x600", "--debug", "--touch-ui", "--inspect" });
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 30);
    EXPECT_EQ(o->screenshot, "/tmp/a.png");
    EXPECT_EQ(o->server_url, "ws://127.0.0.1:9/ws");
    EXPECT_EQ(o->user_dir, "/tmp/u");
    EXPECT_EQ(o->content_dir, "/tmp/c");
    EXPECT_TRUE(o->fixed_step);
    EXPECT_TRUE(o->debug);
    EXPECT_TRUE(o->touch_ui);
    EXPECT_TRUE(o->inspect);
    EXPECT_EQ(o->width, 800);
    EXPECT_EQ(o->height, 600);

    auto defaults = parse_args({});
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->headless);
    EXPECT_FALSE(defaults->touch_ui);
    EXPECT_EQ(defaults->frames, 0);
    EXPECT_FALSE(defaults->inspect);
    EXPECT_EQ(defaults->width, 1280);
    EXPECT_EQ(defaults->height, 720);
}

TEST(AppOptions, RefusesMalformedOptions) {
    // Covers a missing value, text, a negative count, trailing letters after a number, a size
    // without its height, sizes too small and too large, and an unknown option. Every row needs at
    // least one argument, since the failure message reads args[0].
    const std::vector<std::vector<std::string>> bad = {
        { "--frames" },        { "--frames", "abc" }, { "--frames", "-3" },
        { "--frames", "12x" }, { "--size", "800" },   { "--size", "10x10" },
        { "--server" },        { "--bogus" },         { "--size", "99999x600" },
    };
    for (const auto& args : bad)
        EXPECT_FALSE(parse_args(args)) << args[0] << (args.size() > 1 ? " " + args[1] : "");
}
