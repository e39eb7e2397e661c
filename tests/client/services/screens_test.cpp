/*
 * Checks that a screen is made by the factory registered for its kind and becomes the tree's
 * current scene, and that a kind without a factory leaves the old screen in place. The
 * registration outlives a test's own tree, so the fixture clears the one entry used here.
 */
#include "client/services/screens.hpp"
#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace vandor {
namespace {

struct ScreensTest : ::testing::Test {
    engine::SceneTree tree;
    void TearDown() override { set_screen_factory(Screen::CharacterSelect, nullptr); }
};

TEST_F(ScreensTest, AScreenAskedForByItsKindReplacesTheCurrentOne) {
    tree.set_current_scene(std::make_unique<engine::Node>("Login"));
    set_screen_factory(Screen::CharacterSelect, [] { return std::make_unique<engine::Node>("Characters"); });
    EXPECT_TRUE(change_screen(tree, Screen::CharacterSelect));
    // The scene is read only after a step, so the check doesn't depend on the swap happening
    // inside the call.
    tree.step(0);
    ASSERT_NE(tree.current_scene(), nullptr);
    EXPECT_EQ(tree.current_scene()->name(), "Characters");
}

TEST_F(ScreensTest, AKindNothingMakesIsLoggedAndTheScreenStays) {
    tree.set_current_scene(std::make_unique<engine::Node>("Login"));
    set_screen_factory(Screen::CharacterSelect, nullptr);
    engine::log::Capture log;
    EXPECT_EQ(make_screen(Screen::CharacterSelect), nullptr);
    EXPECT_FALSE(change_screen(tree, Screen::CharacterSelect));
    tree.step(0);
    ASSERT_NE(tree.current_scene(), nullptr);
    EXPECT_EQ(tree.current_scene()->name(), "Login");
    // One match from make_screen and one from change_screen.
    EXPECT_EQ(log.count("CharacterSelect"), 2);
}

} // namespace
} // namespace vandor
