// Pictures of character selection and creation.
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "engine/ui/scroll_container.hpp"
#include "support/screen_harness.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using screens::Screenshots;

// Goes through the real login, so the pictured cards come from the server's list.
TEST_F(Screenshots, CharacterSelectionWithThreeCharactersAndTheCreateView) {
    screens::seed_account(
        server.url(), "heroina", "segredo1",
        { { "Aria Valente", "knight" }, { "Bento", "paladin" }, { "Cecília", "sorcerer" } });
    open_connected_menu();
    h->fill("UsernameEdit", "heroina");
    h->fill("PasswordEdit", "segredo1");
    h->click(h->named<engine::Button>("SubmitButton"));
    ASSERT_TRUE(h->run_until([&] { return h->scene_as<ClassSelect>() != nullptr; }));
    h->frame();
    shoot("character_list.png");

    h->click_button("＋  Novo Personagem");
    // An empty name is submitted first and the field filled afterwards, so the picture shows the
    // view after a refusal.
    h->fill("NameEdit", "");
    h->click_button(" Jogar como Mago");
    h->fill("NameEdit", "Íris");
    shoot("character_create.png");
}

TEST_F(Screenshots, LongCharacterListScrolls) {
    engine::Record list = engine::Record::array();
    const char* classes[] = { "knight", "paladin", "sorcerer" };
    // Seven entries make the list taller than its view. Classes repeat in threes and levels run 1,
    // 11, 21 up to 61.
    for (int i = 0; i < 7; ++i)
        list.push_back({ { "id", i + 1 },
                         { "name", "Personagem número " + std::to_string(i + 1) },
                         { "class", classes[i % 3] },
                         { "level", 10 * i + 1 } });
    h->tree->set_meta("net_char_list", list);
    h->open(make_class_select());
    auto* scroll = h->named<engine::ScrollContainer>("CharScroll");
    ASSERT_NE(scroll, nullptr);
    h->frame();
    // Without room to scroll, the wheel check below would prove nothing.
    EXPECT_GT(scroll->max_scroll().y, 0.0f);
    EXPECT_EQ(scroll->scroll_vertical(), 0.0f);
    // The centre of the container, turned from its own coordinates into screen coordinates. The
    // pointer moves there first so that the wheel turns over the list; a negative y scrolls down,
    // which raises scroll_vertical().
    engine::Vec2 at = scroll->screen_transform().xform({ scroll->size().x * 0.5f, scroll->size().y * 0.5f });
    h->send(engine::InputEvent::mouse_motion(at));
    h->send(engine::InputEvent::mouse_wheel(at, { 0, -3 }));
    h->frame();
    EXPECT_GT(scroll->scroll_vertical(), 0.0f);
    shoot("character_list_scrolled.png");
}
