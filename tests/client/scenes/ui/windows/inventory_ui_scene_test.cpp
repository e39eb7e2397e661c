// The inventory window as a player drives it: the sorted views acting on real indices, double
// clicks, the 500 ms press, drops refused and accepted with their highlights, one redraw per
// frame, the menus acting only on the entry they were opened for, and the keys that close it.
#include "client/scenes/ui/trade/trade_fixture.hpp"
#include "client/scenes/ui/windows/inventory_ui.hpp"
#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/services/game_settings.hpp"
#include "engine/input/keys.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/popup_menu.hpp"

namespace trade_test {
namespace {

using vandor::InventoryUI;

class InventoryScene : public TradeFixture {
protected:
    InventoryUI* open() {
        auto* w = static_cast<InventoryUI*>(layer->add_child(std::make_unique<InventoryUI>()));
        w->popup_centered();
        frame();
        return w;
    }
    std::vector<std::string> menu_items(engine::PopupMenu* m) {
        std::vector<std::string> out;
        for (int i = 0; i < m->item_count(); ++i)
            out.push_back(m->item_text(i));
        return out;
    }
    void choose(engine::PopupMenu* m, const std::string& text) {
        for (int i = 0; i < m->item_count(); ++i)
            if (m->item_text(i) == text) {
                m->id_pressed.emit(m->item_id(i));
                frame();
                return;
            }
        FAIL() << "no menu item " << text;
    }
    const engine::Button* bag_button(InventoryUI* w, size_t place) { return w->bag_cells().at(place).button; }
    const engine::Button* slot_button(InventoryUI* w, const std::string& slot) {
        return w->equip_cell(slot)->button;
    }
    Record& bag() { return player->backpack; }
};

TEST_F(InventoryScene, SortedViewsActOnTheRealIndex) {
    bag() = Record::array({ item("Cajado de Aprendiz"), item("Pão", 5), item("Espada Curta"),
                            item("Elmo de Ferro"), item("Poção de Vida") });
    InventoryUI* w = open();
    EXPECT_EQ(w->view_order(), (std::vector<int> { 0, 1, 2, 3, 4 }));
    w->set_sort_mode(InventoryUI::SortMode::TYPE);
    frame();
    // weapon, head, potion, food, then the staff with the miscellaneous items.
    EXPECT_EQ(w->view_order(), (std::vector<int> { 2, 3, 4, 1, 0 }));
    EXPECT_EQ(w->bag_cells()[3].label->text(), "Pão 5x");
    EXPECT_EQ(w->bag_cells()[0].label->text(), "Espada Curta");
    w->set_sort_mode(InventoryUI::SortMode::RARITY);
    frame();
    // 20, 15, then 7 and 7 in name order, then 5 (the table's prices).
    EXPECT_EQ(w->view_order(), (std::vector<int> { 2, 3, 0, 4, 1 }));

    // A double click on the first cell of "Por tipo" equips the sword at backpack index 2.
    w->set_sort_mode(InventoryUI::SortMode::TYPE);
    frame();
    bag()[2] = Record { { "name", "Espada Curta" }, { "type", "weapon" } };
    vandor::events().inventory_updated.emit();
    frame();
    double_click(bag_button(w, 0));
    EXPECT_EQ(player->equipment["weapon"]["name"], "Espada Curta");
    EXPECT_EQ(bag().size(), 4u);
    EXPECT_EQ(last_line(), "Equipou: Espada Curta");
    // On a potion the double click asks the server to use it.
    bag()[3] = Record { { "name", "Poção de Vida" }, { "type", "potion" }, { "quantity", 2 } };
    vandor::events().inventory_updated.emit();
    w->set_sort_mode(InventoryUI::SortMode::DEFAULT);
    frame();
    double_click(bag_button(w, 3));
    EXPECT_EQ(sent("player_use_item").size(), 1u);
}

TEST_F(InventoryScene, AnEntryWithoutItsOwnTypeIsNotEquippedByADoubleClick) {
    bag() = Record::array({ item("Espada Curta") });
    InventoryUI* w = open();
    double_click(bag_button(w, 0));
    EXPECT_EQ(bag().size(), 1u);
    EXPECT_TRUE(player->equipment["weapon"].empty());
    EXPECT_FALSE(InventoryUI::equip_cell_accepts("weapon", w->bag_drag_payload(0)));
}

TEST_F(InventoryScene, AHeldPressOpensItsMenuAfter500Ms) {
    bag() = Record::array({ Record { { "name", "Poção de Vida" }, { "type", "potion" } } });
    player->equipment["head"] = Record { { "name", "Elmo de Ferro" }, { "type", "head" } };
    InventoryUI* w = open();
    const engine::Vec2 at = centre(bag_button(w, 0));
    press_at(at);
    frame(22); // about 400 ms
    release_at(at);
    frame(20);
    EXPECT_EQ(w->open_menu(), nullptr) << "released before 500 ms: no menu";
    press_at(at);
    frame(31);
    ASSERT_NE(w->open_menu(), nullptr);
    EXPECT_EQ(menu_items(w->open_menu()),
              (std::vector<std::string> { "Usar", "Descartar", "", "Ver Detalhes" }));
    release_at(at);
    choose(w->open_menu(), "Descartar");
    EXPECT_TRUE(bag().empty());

    // The worn helmet: a long press gives "Desequipar"; an empty slot never records a press.
    press_at(centre(slot_button(w, "shield")));
    frame(40);
    EXPECT_EQ(w->open_menu(), nullptr);
    release_at(centre(slot_button(w, "shield")));
    press_at(centre(slot_button(w, "head")));
    frame(31);
    ASSERT_NE(w->open_menu(), nullptr);
    EXPECT_EQ(menu_items(w->open_menu()), (std::vector<std::string> { "Desequipar", "", "Ver Detalhes" }));
    release_at(centre(slot_button(w, "head")));
    choose(w->open_menu(), "Desequipar");
    EXPECT_TRUE(player->equipment["head"].empty());
    EXPECT_EQ(bag().size(), 1u);
}

TEST_F(InventoryScene, AMenuChoiceActsOnlyOnTheEntryItWasOpenedFor) {
    // A potion used meanwhile must not make "Descartar" drop the entry that moved into its place.
    bag() = Record::array({ item("Poção de Vida"), item("Elmo de Ferro") });
    InventoryUI* w = open();
    click(bag_button(w, 0), MouseButton::Right);
    ASSERT_NE(w->open_menu(), nullptr);
    bag().erase(0); // the server's item_consumed took the potion
    vandor::events().inventory_updated.emit();
    choose(w->open_menu(), "Descartar");
    EXPECT_EQ(bag(), Record::array({ item("Elmo de Ferro") }));
    EXPECT_TRUE(sent("drop_item").empty());
    EXPECT_EQ(w->bag_cells().size(), 1u) << "the view redrew";
}

TEST_F(InventoryScene, DropsAreRefusedOrAcceptedWithTheirHighlights) {
    bag() = Record::array({ Record { { "name", "Espada Curta" }, { "type", "weapon" } }, item("Pedra") });
    player->equipment["head"] = Record { { "name", "Elmo de Ferro" }, { "type", "head" } };
    InventoryUI* w = open();
    const Record sword = w->bag_drag_payload(0);
    EXPECT_TRUE(InventoryUI::equip_cell_accepts("weapon", sword));
    EXPECT_FALSE(InventoryUI::equip_cell_accepts("ring", sword));
    EXPECT_FALSE(InventoryUI::equip_cell_accepts("backpack", sword));
    EXPECT_FALSE(InventoryUI::bag_cell_accepts(sword)) << "no manual reordering";
    EXPECT_FALSE(InventoryUI::equip_cell_accepts("head", w->equip_drag_payload("head")));
    EXPECT_TRUE(w->equip_drag_payload("shield").empty());

    // While the sword is dragged the weapon cell is green and the others dim.
    w->begin_drag(sword);
    EXPECT_EQ(w->equip_border("weapon"), InventoryUI::DRAG_VALID_BORDER);
    EXPECT_EQ(w->equip_border("ring"), InventoryUI::DRAG_DIM_BORDER);
    EXPECT_EQ(w->bag_border(1), InventoryUI::BAG_BORDER_DEFAULT);
    frame();
    EXPECT_EQ(w->equip_border("head"), InventoryUI::EQUIP_BORDER_FILLED)
        << "no drag in progress: borders back";

    // Dropped on the ring cell by the pointer: refused; on the weapon cell: equipped.
    drag(bag_button(w, 0), slot_button(w, "ring"));
    EXPECT_TRUE(player->equipment["ring"].empty());
    EXPECT_EQ(bag().size(), 2u);
    drag(bag_button(w, 0), slot_button(w, "weapon"));
    EXPECT_EQ(player->equipment["weapon"]["name"], "Espada Curta");
    EXPECT_EQ(bag().size(), 1u);

    // The worn helmet lights every backpack cell and any of them takes it off.
    w->begin_drag(w->equip_drag_payload("head"));
    EXPECT_EQ(w->bag_border(0), InventoryUI::DRAG_VALID_BORDER);
    frame();
    drag(slot_button(w, "head"), bag_button(w, 0));
    EXPECT_TRUE(player->equipment["head"].empty());
    EXPECT_EQ(bag().back()["name"], "Elmo de Ferro");

    // A drop whose entry moved meanwhile does nothing.
    bag() = Record::array({ Record { { "name", "Espada Curta" }, { "type", "weapon" } } });
    player->equipment["weapon"] = Record::object();
    const Record stale = w->bag_drag_payload(0);
    bag().insert(bag().begin(), item("Pedra"));
    w->drop_on_equip_cell("weapon", stale);
    EXPECT_TRUE(player->equipment["weapon"].empty());
}

TEST_F(InventoryScene, ManyChangesInAFrameGiveOneRedraw) {
    InventoryUI* w = open();
    const int before = w->redraw_count();
    for (int i = 0; i < 5; ++i) {
        bag().push_back(item("Pedra"));
        vandor::events().inventory_updated.emit();
    }
    EXPECT_EQ(w->redraw_count(), before);
    frame();
    EXPECT_EQ(w->redraw_count(), before + 1);
    EXPECT_EQ(w->bag_cells().size(), 5u);
    bag().erase(0);
    vandor::events().inventory_updated.emit();
    frame();
    EXPECT_EQ(w->bag_cells().size(), 4u) << "surplus cells go";
}

TEST_F(InventoryScene, TheDetailPanelStaysInsideTheWindow) {
    player->equipment["weapon"] = Record { { "name", "Espada Curta" }, { "type", "weapon" } };
    InventoryUI* w = open();
    click(slot_button(w, "weapon"), MouseButton::Right);
    frame();
    ASSERT_NE(w->detail_popup(), nullptr);
    EXPECT_EQ(w->open_menu(), nullptr) << "a right press on a worn piece opens the panel directly";
    const engine::Rect2 panel = w->detail_popup()->global_rect();
    EXPECT_LE(panel.end().x, w->global_rect().end().x + 0.5f);
    EXPECT_LE(panel.end().y, w->global_rect().end().y + 0.5f);
}

TEST_F(InventoryScene, EscapeAndTheBagKeyCloseIt) {
    for (int32_t code : { engine::keys::ESCAPE, vandor::settings().key("bag") }) {
        InventoryUI* w = open();
        w->grab_focus();
        engine::NodeRef<InventoryUI> ref(w);
        EXPECT_TRUE(key(code).handled);
        frame();
        EXPECT_FALSE(ref) << code;
    }
    InventoryUI* w = open();
    w->grab_focus();
    engine::NodeRef<InventoryUI> ref(w);
    key(engine::keys::ESCAPE, true);
    frame();
    EXPECT_TRUE(ref) << "a repeat does not close it";
}

} // namespace
} // namespace trade_test
