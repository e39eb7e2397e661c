// The outfit windows on the local character: the examine card, the skin chooser and the name
// editor, several at once, Escape, and a window whose character a map load replaced.
#include "client/scenes/ui/panels/panels_fixture.hpp"
#include "client/scenes/ui/windows/outfit_menu.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/ui/color_picker_button.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/window.hpp"

using namespace vandor;
using namespace panels_test;

namespace {

class OutfitWindows : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        grass();
        frame();
    }
    // Takes the form as a member pointer, so one helper opens all three windows. The menu joins
    // the tree before the form is called on it. The tree owns it, so the returned pointer must not
    // be used once the window has closed.
    OutfitMenu* open(void (OutfitMenu::*form)(Player*)) {
        auto* m = static_cast<OutfitMenu*>(tree->root().add_child(std::make_unique<OutfitMenu>()));
        (m->*form)(player());
        frame();
        return m;
    }
    // Counts the menus found in the tree, so zero means the nodes are gone and not merely hidden.
    // The cast is there because the search is called on a non-const fixture.
    size_t open_count() const { return const_cast<OutfitWindows*>(this)->all<OutfitMenu>().size(); }
    // Sends press and release, so no key stays down for the next step, then runs a frame before
    // the caller counts the windows.
    void escape() {
        push(InputEvent::key(engine::keys::ESCAPE, true));
        push(InputEvent::key(engine::keys::ESCAPE, false));
        frame();
    }
};

} // namespace

TEST_F(OutfitWindows, TheExamineCardShowsNameLevelClassAndSkillCounters) {
    Player* p = player();
    p->player_level = 7;
    p->weapon_skill = 200;
    p->shielding_skill = 3;
    p->magic_skill = 0;
    p->distance_skill = 41;
    struct Case {
        std::string cls, name, level_line;
    };
    // A known class gets its display word, an empty one "Sem classe", and an unknown one is shown
    // as it is stored.
    const Case cases[] = { { "knight", "Ana", "Nível 7  ·  Gladiadora" },
                           { "", "", "Nível 7  ·  Sem classe" },
                           { "bardo", "Zé", "Nível 7  ·  bardo" } };
    for (const Case& c : cases) {
        p->player_class = c.cls;
        p->player_name = c.name;
        OutfitMenu* m = open(&OutfitMenu::open_examine);
        EXPECT_EQ(m->window()->title(), "Examinar");
        EXPECT_FALSE(m->window()->resizable());
        EXPECT_NE(label(c.name.empty() ? "Desconhecido" : c.name, m), nullptr);
        EXPECT_NE(label(c.level_line, m), nullptr) << c.cls;
        EXPECT_NE(label("200", m), nullptr) << "the counter, not a skill level";
        EXPECT_NE(label("Distância", m), nullptr);
        press(button("Fechar", m));
        frame();
        EXPECT_EQ(open_count(), 0u);
    }
}

TEST_F(OutfitWindows, TheSkinColourIsLiveResetMakesItWhiteAndEscapeKeepsIt) {
    Player* p = player();
    OutfitMenu* m = open(&OutfitMenu::open_skin);
    EXPECT_EQ(m->window()->title(), "Cor de Pele");
    ASSERT_NE(m->skin_picker(), nullptr);
    EXPECT_EQ(m->skin_picker()->color(), engine::Color::white());
    const engine::Color red { 1.0f, 0.1f, 0.1f };
    // Emitting the picker's signal stands for choosing a colour. The stored colour and the sprite
    // must both follow at once, before "Salvar" is pressed.
    m->skin_picker()->color_changed.emit(red);
    EXPECT_EQ(p->outfit_colors["skin"], red);
    EXPECT_EQ(p->sprite()->modulate(), red);
    // Reset has to reach three places: the stored colour, the sprite and the picker. A picker left
    // red would show a colour the character no longer wears.
    press(button("↩", m));
    EXPECT_EQ(p->outfit_colors["skin"], engine::Color::white());
    EXPECT_EQ(p->sprite()->modulate(), engine::Color::white());
    EXPECT_EQ(m->skin_picker()->color(), engine::Color::white());

    // Red again, because after the reset a white sprite could not show whether Escape kept the
    // colour or put it back.
    m->skin_picker()->color_changed.emit(red);
    escape();
    EXPECT_EQ(open_count(), 0u);
    EXPECT_EQ(p->sprite()->modulate(), red) << "closing keeps the colour";
    // A new chooser starts at the colour the character wears.
    OutfitMenu* again = open(&OutfitMenu::open_skin);
    EXPECT_EQ(again->skin_picker()->color(), red);
    press(button("Salvar", again));
    frame();
    EXPECT_EQ(open_count(), 0u);
}

TEST_F(OutfitWindows, TheNameEditorTrimsCutsAndKeepsANameOfSpaces) {
    Player* p = player();
    p->player_name = "Ana";
    OutfitMenu* m = open(&OutfitMenu::open_name);
    EXPECT_EQ(m->window()->title(), "Alterar Nome");
    EXPECT_EQ(m->name_field()->text(), "Ana");
    EXPECT_EQ(m->name_field()->placeholder(), "Novo nome...");
    // Four spaces trim to nothing, and an empty result leaves the old name in place instead of
    // blanking it.
    m->name_field()->set_text("    ");
    press(button("Salvar", m));
    frame();
    EXPECT_EQ(p->player_name, "Ana");
    EXPECT_EQ(open_count(), 0u) << "closed either way";

    m = open(&OutfitMenu::open_name);
    // The field itself cuts the text to 20 characters, "A" to "t", as soon as it is set and before
    // any save.
    m->name_field()->set_text("Abcdefghijklmnopqrstuvwxy"); // 25 characters pasted
    EXPECT_EQ(m->name_field()->text(), "Abcdefghijklmnopqrst");
    m->name_field()->set_text("  Aldric  ");
    press(button("Salvar", m));
    // Read before the next frame: the press itself writes the trimmed name and updates the label
    // over the character.
    EXPECT_EQ(p->player_name, "Aldric");
    EXPECT_EQ(p->get_node_as<engine::Label2D>("Nameplate/NameLabel")->text(), "Aldric");
    frame();

    // Closed by its own close button: nothing changes.
    m = open(&OutfitMenu::open_name);
    m->name_field()->set_text("Outro");
    m->window()->request_close();
    frame();
    EXPECT_EQ(p->player_name, "Aldric");
    EXPECT_EQ(open_count(), 0u);
}

// One Escape must reach every open window, so the first to close may not keep the key from the
// others.
TEST_F(OutfitWindows, SeveralAtOnceEscapeClosesThemAllAndAReplacedCharacterClosesThem) {
    open(&OutfitMenu::open_examine);
    open(&OutfitMenu::open_skin);
    open(&OutfitMenu::open_name);
    EXPECT_EQ(open_count(), 3u);
    escape();
    EXPECT_EQ(open_count(), 0u);

    open(&OutfitMenu::open_skin);
    open(&OutfitMenu::open_examine);
    // queue_free only marks the character for removal, so frames have to run before it is gone and
    // the windows that edit it can close. Neither may go on using the old character.
    world->player()->queue_free(); // a map load makes the character anew
    frame();
    frame();
    EXPECT_EQ(open_count(), 0u);
}
