// The pointer and the bound keys on the local player: the own tile opens its menu (and the
// outfit window from it), a monster's tile targets it, another tile walks there; a right press
// uses a door next to the player, targets a monster farther away or sends the companion; Escape
// ends walk and targets; the bag key.
#include "client/scenes/ui/windows/outfit_menu.hpp"
#include "client/scenes/world/entities/door.hpp"
#include "client/scenes/world/entities/nameplate.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/ui/gui_root.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/popup_menu.hpp"
#include "engine/ui/window.hpp"
#include "player_fixture.hpp"
#include "support/entity_probes.hpp"
#include "support/player_probe.hpp"

using namespace vandor;
using namespace player_test;

namespace {

class PlayerInput : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        tree->set_meta("net_world_enter", Record { { "name", "Ana" }, { "class", "knight" } });
        //      0123456789
        map({ "..........", //
              "...D......", //
              "..........", //
              "..........", //
              ".........." },
            { 3, 2 });
        events().player_target_changed.connect(owner, [this](engine::Node* n) { targets.push_back(n); });
    }
    engine::PopupMenu* own_menu() const {
        return dynamic_cast<engine::PopupMenu*>(tree->root().find_child("PlayerContextMenu", true));
    }
    engine::Lifetime owner;
    std::vector<engine::Node*> targets;
};

} // namespace

TEST_F(PlayerInput, TheOwnMenuOpensWhereTheClickWasUnderAZoomedCamera) {
    auto* cam = world->add<engine::Camera2D>("Camera");
    cam->set_zoom({ 3, 3 });
    cam->set_position(cell_center({ 4, 3 }));
    cam->make_current();
    frames(2);
    const engine::Vec2 at = screen_of({ 3, 2 });
    click({ 3, 2 });
    engine::PopupMenu* menu = own_menu();
    ASSERT_NE(menu, nullptr);
    // The menu stands in the interface's overlay: its corner in window pixels is the click.
    engine::GuiRoot* gui = engine::gui_of(menu);
    ASSERT_NE(gui, nullptr);
    const engine::Vec2 corner = gui->overlay().transform().xform(menu->global_position());
    EXPECT_NEAR(corner.x, at.x, 1.0f);
    EXPECT_NEAR(corner.y, at.y, 1.0f);
}

TEST_F(PlayerInput, TheOwnTileOpensTheMenuAndItsRenameChangesTheNameplate) {
    frames(2);
    click({ 3, 2 });
    engine::PopupMenu* menu = own_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->item_count(), 4);
    EXPECT_EQ(menu->item_text(0), "Examinar");
    EXPECT_TRUE(menu->is_separator(1));
    EXPECT_EQ(menu->item_text(2), "Alterar cor de pele");
    EXPECT_EQ(menu->item_text(3), "Alterar nome");
    EXPECT_TRUE(PlayerProbe::walk_path(*player).empty()) << "no walk from the own tile";
    menu->activate_item(3);
    frame();
    EXPECT_EQ(own_menu(), nullptr) << "the menu goes after a choice";
    auto* outfit = dynamic_cast<OutfitMenu*>(tree->root().find_child("OutfitMenu"));
    ASSERT_NE(outfit, nullptr);
    ASSERT_NE(outfit->name_field(), nullptr);
    EXPECT_EQ(outfit->name_field()->max_length(), 20);
    outfit->name_field()->set_text("   ");
    outfit->name_field()->text_submitted.emit(outfit->name_field()->text()); // Enter in the field
    EXPECT_EQ(player->player_name, "Ana") << "an empty name is refused";
    outfit->name_field()->set_text("  Aldric  ");
    outfit->name_field()->text_submitted.emit(outfit->name_field()->text()); // Enter in the field
    EXPECT_EQ(player->player_name, "Aldric") << "trimmed";
    EXPECT_EQ(player->get_node_as<engine::Label2D>("Nameplate/NameLabel")->text(), player->player_name);
    frame();
    EXPECT_EQ(tree->root().find_child("OutfitMenu"), nullptr);

    // The skin view tints the sprite alone.
    auto* skin = static_cast<OutfitMenu*>(tree->root().add_child(std::make_unique<OutfitMenu>()));
    skin->open_skin(player);
    player->outfit_colors["skin"] = { 1.0f, 0.5f, 0.5f };
    PlayerProbe::apply_outfit_shader(*player);
    EXPECT_EQ(player->sprite()->modulate(), (engine::Color { 1.0f, 0.5f, 0.5f }));
    EXPECT_EQ(player->nameplate()->modulate(), engine::Color::white());
}

TEST_F(PlayerInput, PressesOnMonstersTargetAndPressesElsewhereWalk) {
    Enemy* rat = add_monster({ 6, 2 });
    click({ 6, 2 });
    EXPECT_EQ(PlayerProbe::target_enemy(*player).get(), rat);
    EXPECT_TRUE(vandor::EnemyProbe::targeted(*rat));
    ASSERT_FALSE(PlayerProbe::walk_path(*player).empty()) << "the chase walks up beside it";
    EXPECT_EQ(PlayerProbe::walk_path(*player).back(), (Vec2i { 5, 2 }));

    // Right press two tiles away: the monster there, or none.
    click({ 1, 2 }, MouseButton::Right);
    EXPECT_EQ(PlayerProbe::target_enemy(*player).get(), nullptr);
    EXPECT_FALSE(vandor::EnemyProbe::targeted(*rat));
    click({ 6, 2 }, MouseButton::Right);
    EXPECT_EQ(PlayerProbe::target_enemy(*player).get(), rat);

    // A companion is sent to a free tile instead.
    Enemy* wolf = add_monster({ 0, 4 });
    wolf->become_companion(player);
    player->companion.reset(wolf);
    click({ 8, 4 }, MouseButton::Right);
    EXPECT_EQ(wolf->_companion_move_target, (Vec2i { 8, 4 }));
    EXPECT_EQ(PlayerProbe::target_enemy(*player).get(), rat) << "the target stays";

    // Escape clears the target; a press elsewhere plans a plain walk.
    press_key(SDLK_ESCAPE);
    EXPECT_EQ(PlayerProbe::target_enemy(*player).get(), nullptr);
    click({ 9, 0 });
    ASSERT_FALSE(PlayerProbe::walk_path(*player).empty());
    EXPECT_EQ(PlayerProbe::walk_path(*player).back(), (Vec2i { 9, 0 }));
    EXPECT_EQ(PlayerProbe::walk_goal(*player), PlayerProbe::NO_TILE);
}

TEST_F(PlayerInput, ARightPressNextToADoorUsesItAndTheBagKeyOpensTheBag) {
    connect();
    std::vector<Door*> doors = children_of<Door>(world->entities());
    ASSERT_EQ(doors.size(), 1u);
    click({ 3, 1 }, MouseButton::Right);
    ASSERT_TRUE(wait_sent("door_toggle", 1)) << "the door next to the player asks the server";
    EXPECT_EQ(rec::i(sent("door_toggle")[0], "x"), 3);

    int bags = 0;
    events().bag_toggled.connect(owner, [&](bool open) { bags += open; });
    press_key(SDLK_b);
    auto repeat = InputEvent::key(SDLK_b, true, 0, true);
    engine::deliver(*tree, repeat);
    EXPECT_EQ(bags, 1) << "a held key's repeats are ignored";
    events().chat_opened.emit();
    press_key(SDLK_b);
    EXPECT_EQ(bags, 1) << "not while chatting";
}
