// The death screen, the kill feed and the character-switch overlay of the interface layer.
#include "client/scenes/ui/hud/kill_feed.hpp"
#include "client/scenes/ui/windows/char_select_overlay.hpp"
#include "client/services/named_values.hpp"
#include "engine/core/scene_tree.hpp"
#include "game_ui_fixture.hpp"

using namespace game_ui_test;
using vandor::events;

namespace {

// --- death screen and kill feed ---

class DeathAndKillFeed : public GameUIScene {};

// With a time scale of zero the button must still take presses, so it cannot depend on scaled time
// passing. Both clicks count, which shows that the first press neither hides nor disables it.
TEST_F(DeathAndKillFeed, DeathScreenShowsAndItsButtonWorksWhileTimeStands) {
    auto* death = ui->find_child_as<engine::Control>("DeathScreen");
    events().death_screen_show.emit();
    frame();
    ASSERT_TRUE(death->is_visible_in_tree());
    EXPECT_NE(label("Fim de Jogo", death), nullptr);
    int asked = 0;
    events().respawn_requested.connect(*sink, [&] { ++asked; });
    tree->set_time_scale(0);
    click(button("Renascer no Templo", death));
    click(button("Renascer no Templo", death));
    EXPECT_EQ(asked, 2) << "every press asks";
    EXPECT_GE(button("Renascer no Templo", death)->size().x, 220);
    EXPECT_GE(button("Renascer no Templo", death)->size().y, 50);
    // Time runs again before hiding, so the last check covers the ordinary case.
    tree->set_time_scale(1);
    events().death_screen_hide.emit();
    frame();
    EXPECT_FALSE(death->visible());
}

// The ages are counted in frames at 60 to the second: a line is solid for 300 frames and gone
// after 330.
TEST_F(DeathAndKillFeed, FeedShowsFiveLinesEachForFiveAndAHalfSeconds) {
    vandor::KillFeed* feed = ui->kill_feed();
    events().pvp_kill_feed.emit("???", "???");
    EXPECT_EQ(feed->lines(), std::vector<std::string> { "??? matou ???" });
    frame(60); // the first line is a second older than the rest
    for (int i = 1; i <= 5; ++i)
        events().pvp_kill_feed.emit("A" + std::to_string(i), "B");
    EXPECT_EQ(feed->lines().size(), 5u) << "the sixth pushed the oldest out at once";
    EXPECT_EQ(feed->lines().front(), "A1 matou B");
    frame();
    // 5.0 s fully shown, then a 0.5 s fade.
    auto* first = dynamic_cast<engine::Control*>(feed->children().front().get());
    // 298 more frames bring the line to 299, one short of the fade, so it must still be fully
    // opaque.
    frame(60 * 5 - 2);
    EXPECT_FLOAT_EQ(first->modulate().a, 1.0f);
    // At 314 frames the line is about 14 into a fade of 30, so its alpha is near one half. The
    // wide bounds leave room for a frame either way.
    frame(15);
    EXPECT_LT(first->modulate().a, 0.9f);
    EXPECT_GT(first->modulate().a, 0.1f);
    // This reaches 334 frames, past the limit of 330. The five lines came in the same frame, so
    // they all expire together.
    frame(20);
    EXPECT_TRUE(feed->lines().empty());
    // Lines stop ageing while the game's time is frozen.
    events().pvp_kill_feed.emit("C", "D");
    tree->set_time_scale(0);
    // Ten seconds of frames, well over a line's life, must not age it while the scale is zero.
    frame(600);
    EXPECT_EQ(feed->lines().size(), 1u);
    tree->set_time_scale(1);
    // 340 frames are about 5.7 seconds, enough for a whole life counted from the moment time
    // resumes.
    frame(340);
    EXPECT_TRUE(feed->lines().empty());
    EXPECT_EQ(feed->mouse_filter(), engine::MouseFilter::Ignore);
}

// --- the character-switch overlay ---

class CharSwitch : public GameUIScene {
protected:
    // The overlay takes its characters from this named value, so it is set before the key that
    // opens the overlay.
    void set_list(Record list) {
        vandor::NamedValues(*tree).set(vandor::named::net_char_list, std::move(list));
    }
};

TEST_F(CharSwitch, ListsTheAccountAndAsksForASwitchOrALogout) {
    // The last two entries test the fallbacks. An empty object still gets a card, with "?" for its
    // name, no class and level 1, while an entry that is not an object gets none.
    set_list(Record::array({ Record { { "id", 11 }, { "name", "Eu" }, { "class", "knight" }, { "level", 4 } },
                             Record { { "id", 12 }, { "name", "Outra" }, { "class", "bardo" } },
                             Record::object(), Record("not an entry") }));
    key(SDLK_t);
    auto* overlay = ui->char_select_overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(label("Trocar Personagem", overlay), nullptr);
    EXPECT_NE(label("PERSONAGENS", overlay), nullptr);
    std::vector<std::string> names, classes, levels;
    for (auto* l : all<engine::Label>(overlay)) {
        if (l->name() == "CharName") names.push_back(l->text());
        if (l->name() == "CharClass") classes.push_back(l->text());
        if (l->name() == "CharLevel") levels.push_back(l->text());
    }
    EXPECT_EQ(names, (std::vector<std::string> { "Eu", "Outra", "?" }));
    // A known class id is shown by its display name from the game data; an unknown one is shown as
    // it stands, in grey.
    EXPECT_EQ(classes, (std::vector<std::string> { "Gladiadora", "bardo", "" }));
    EXPECT_EQ(levels, (std::vector<std::string> { "Nível 4", "Nível 1", "Nível 1" }));
    for (auto* l : all<engine::Label>(overlay))
        if (l->text() == "bardo") {
            EXPECT_EQ(l->theme_color("font_color"), (engine::Color { 0.5f, 0.5f, 0.5f }));
        }

    std::vector<int> switched;
    int logouts = 0;
    events().char_switch_requested.connect(*sink, [&](int id) { switched.push_back(id); });
    events().logout_requested.connect(*sink, [&] { ++logouts; });
    std::vector<engine::Button*> plays;
    for (auto* b : all<engine::Button>(overlay))
        if (b->text() == " Jogar") plays.push_back(b);
    ASSERT_EQ(plays.size(), 3u);
    click(plays[0]);
    frame();
    EXPECT_EQ(switched, std::vector<int> { 11 }) << "the character being played switches like any other";
    EXPECT_EQ(ui->char_select_overlay(), nullptr);
    // The switch closed the overlay, so it is opened again for the logout.
    key(SDLK_t);
    click(button("Deslogar"));
    frame();
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(ui->char_select_overlay(), nullptr);
    // Its panel spans 28 % to 72 % of the width, 6 % to 94 % of the height.
    key(SDLK_t);
    frame();
    auto* panel = ui->char_select_overlay()->find_child_as<engine::Control>("CharSelectPanel");
    const engine::Rect2 r = panel->global_rect();
    // On the 800x600 viewport, 28 % of 800 is 224 and 6 % of 600 is 36. The size follows: 44 % of
    // 800 is 352 and 88 % of 600 is 528.
    EXPECT_EQ(r.position, (engine::Vec2 { 224, 36 }));
    EXPECT_GE(r.size.x, 352);
    EXPECT_LE(r.size.x, 360) << "at 800 px the 28 px title may ask a few pixels more";
    EXPECT_FLOAT_EQ(r.size.y, 528);
}

TEST_F(CharSwitch, AnEmptyAccountShowsOnlyTheLabelAndTheTwoButtons) {
    key(SDLK_t);
    auto* overlay = ui->char_select_overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(label("Nenhum personagem na conta.", overlay), nullptr);
    std::vector<std::string> buttons;
    // Only visible buttons are collected, so a hidden one would not count. The order is also
    // checked, with Cancelar first.
    for (auto* b : all<engine::Button>(overlay))
        if (b->is_visible_in_tree()) buttons.push_back(b->text());
    EXPECT_EQ(buttons, (std::vector<std::string> { "Cancelar", "Deslogar" }));
    key(SDLK_t);
    frame();
    EXPECT_EQ(ui->char_select_overlay(), nullptr) << "the key toggles";
}

} // namespace
