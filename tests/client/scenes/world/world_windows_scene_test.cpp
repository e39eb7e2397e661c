// The windows a world makes above itself come from what the application registered: the interface
// layer, the World's own child under its name, and the player's own menu on each of its forms.
// A World standing alone (nothing registered) has neither, and asking for them fails quietly.
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/windows/outfit_menu.hpp"
#include "client/scenes/world/world_windows.hpp"
#include "support/world_probe.hpp"
#include "world_fixture.hpp"

using namespace vandor;
using namespace world_test;

namespace {

class WorldWindows : public WorldFixture {
protected:
    void TearDown() override {
        testkit::fill_world_windows(); // as the next test expects them
        WorldFixture::TearDown();
    }
    World* small_map() {
        put("data/maps/t.txt", "2 2 2\n2 2 2\n2 2 2\n");
        put("data/maps/maps.json", R"({"t": {"file": "maps/t.txt"}})");
        reload_tables();
        return build_fixed("t");
    }
    std::vector<OutfitMenu*> outfit_menus() const { return testkit::all<OutfitMenu>(&tree->root()); }
};

} // namespace

TEST_F(WorldWindows, TheInterfaceLayerIsTheWorldsOwnChildUnderItsName) {
    World* w = small_map();
    GameUI* ui = vandor::WorldProbe(w).game_ui();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->parent(), w);
    EXPECT_EQ(w->find_child("GameUI"), ui);
    EXPECT_EQ(testkit::all<GameUI>(&tree->root()).size(), 1u);
}

TEST_F(WorldWindows, EachFormOfThePlayersOwnMenuOpensAtTheRoot) {
    World* w = small_map();
    ASSERT_NE(w->player(), nullptr);
    const struct {
        OutfitPage page;
        bool name_field, skin_picker;
    } forms[] = { { OutfitPage::Examine, false, false },
                  { OutfitPage::Skin, false, true },
                  { OutfitPage::Name, true, false } };
    for (const auto& form : forms) {
        SCOPED_TRACE(int(form.page));
        for (OutfitMenu* m : outfit_menus())
            vandor::WorldProbe::free_node(m);
        EXPECT_TRUE(open_outfit_menu(*w->player(), form.page));
        frame();
        const std::vector<OutfitMenu*> open = outfit_menus();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0]->parent(), &tree->root());
        EXPECT_EQ(open[0]->name_field() != nullptr, form.name_field);
        EXPECT_EQ(open[0]->skin_picker() != nullptr, form.skin_picker);
    }
}

TEST_F(WorldWindows, AWorldWithNothingRegisteredHasNoInterfaceAndItsPlayerMenuOpensNothing) {
    set_game_ui_maker({});
    set_outfit_menu_opener({});
    World* w = small_map();
    EXPECT_EQ(vandor::WorldProbe(w).game_ui(), nullptr);
    EXPECT_EQ(w->find_child("GameUI"), nullptr);
    ASSERT_NE(w->player(), nullptr) << "the map is built all the same";
    EXPECT_TRUE(w->is_passable(1, 1));
    EXPECT_FALSE(open_outfit_menu(*w->player(), OutfitPage::Skin));
    frame();
    EXPECT_TRUE(outfit_menus().empty());
}
