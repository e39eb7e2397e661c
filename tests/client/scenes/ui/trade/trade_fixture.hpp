/*
 * Shared ground for the trade window tests. Set-up builds a known player and item table, then
 * connects the client to the loopback server, so a test can open windows on `layer` straight away.
 * Input helpers push an event and step the tree, which means a test reads the result of a click
 * after the frame that handled it. What the client sent is read back from the server's record,
 * while battle log text collects in `lines`. The tree owns the player and the layer; the fixture
 * keeps plain pointers to them.
 */
#pragma once
// The item and trade windows under test: a small item table of the test's own (with the shipped
// art), the local player alone under the scene (the node group "player"), an interface layer on
// an 800x600 viewport, a loopback stand-in for the game server that records what the client
// sends, the battle log recorded, and input the way a player gives it, one frame of 1/60 s after
// each event.

#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world_fixture.hpp"
#include "client/services/events.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/gui_root.hpp"
#include "engine/ui/label.hpp"
#include "support/net_wait.hpp"
#include "support/net_ws_server.hpp"
#include "support/tree_query.hpp"

#include <memory>
#include <string>
#include <vector>

namespace trade_test {

using namespace world_test;
using engine::InputEvent;
using engine::MouseButton;
using engine::Vec2;

// Tests name items by "name" ("Espada Curta"), not by key ("espada"). Some entries leave fields
// out on purpose of variety: "pedra" and "amuleto" have no price and no icon, "mana" has a sell
// price but no buy price. The two shields pull in different directions: the iron one has more
// armor and block, the wooden one more hp and mp.
inline constexpr const char* ITEMS = R"({
  "_comment": "test table",
  "ui_slot_weapon": {"type": "ui", "icon": "res://assets/UI/icons/slot_weapon.png"},
  "ui_slot_shield": {"type": "ui", "icon": "res://assets/UI/icons/slot_shield.png"},
  "ui_slot_head": {"type": "ui", "icon": "res://assets/UI/icons/slot_head.png"},
  "ui_slot_chest": {"type": "ui", "icon": "res://assets/UI/icons/slot_chest.png"},
  "ui_slot_legs": {"type": "ui", "icon": "res://assets/UI/icons/slot_legs.png"},
  "ui_slot_boots": {"type": "ui", "icon": "res://assets/UI/icons/slot_boots.png"},
  "ui_slot_ring": {"type": "ui", "icon": "res://assets/UI/icons/slot_ring.png"},
  "ui_slot_amulet": {"type": "ui", "icon": "res://assets/UI/icons/slot_amulet.png"},
  "ui_slot_backpack": {"type": "ui", "icon": "res://assets/UI/icons/slot_backpack.png"},
  "ui_slot_utility": {"type": "ui", "icon": "res://assets/UI/icons/slot_utility.png"},
  "espada": {"name": "Espada Curta", "type": "weapon", "subtype": "melee", "damage": 10, "level_req": 2,
             "weight": 3.5, "sell_price": 20, "buy_price": 40, "icon": "res://assets/items/espada_curta.png"},
  "arco": {"name": "Arco Curto", "type": "weapon", "subtype": "ranged", "damage": 7, "level_req": 5,
           "sell_price": 7, "buy_price": 30, "icon": "res://assets/items/arco_curto.png"},
  "cajado": {"name": "Cajado de Aprendiz", "type": "staff", "damage": 8, "mp_bonus": 30, "sell_price": 7,
             "icon": "res://assets/items/cajado_de_aprendiz.png"},
  "escudo_velho": {"name": "Escudo de Madeira", "type": "shield", "armor": 3, "block": 5, "hp_bonus": 50,
                   "mp_bonus": 10, "sell_price": 5, "icon": "res://assets/items/escudo_de_madeira.png"},
  "escudo_novo": {"name": "Escudo de Ferro", "type": "shield", "armor": 6, "block": 9, "hp_bonus": 20,
                  "sell_price": 110, "icon": "res://assets/items/escudo_de_ferro.png"},
  "elmo": {"name": "Elmo de Ferro", "type": "head", "armor": 2, "weight": 2.0, "sell_price": 15,
           "icon": "res://assets/items/elmo_de_ferro.png"},
  "vida": {"name": "Poção de Vida", "type": "potion", "heal": 50, "weight": 0.5, "sell_price": 5,
           "buy_price": 7, "stackable": true, "icon": "res://assets/items/pocao_de_vida.png"},
  "mana": {"name": "Poção de Mana", "type": "potion", "mana": 30, "sell_price": 4, "stackable": true,
           "icon": "res://assets/items/pocao_de_mana.png"},
  "pao": {"name": "Pão", "type": "food", "heal": 5, "sell_price": 1, "stackable": true,
          "icon": "res://assets/items/pao.png"},
  "pedra": {"name": "Pedra", "type": "misc", "weight": 1.0},
  "amuleto": {"name": "Amuleto da Sorte", "type": "amulet", "crit_bonus": 5}
})";

// Gives every message an empty reply, so a test plays the server's part by calling a window's
// handler itself. The messages still reach received().
inline testkit::WsTestServer::Options silent() {
    testkit::WsTestServer::Options o;
    o.on_message = [](const std::string&) { return testkit::WsTestServer::Reply {}; };
    return o;
}

class TradeFixture : public WorldFixture {
protected:
    // The base set-up comes first because it provides the tree used below. A failed ASSERT here
    // ends the set-up, and GoogleTest then skips the test body.
    void SetUp() override {
        WorldFixture::SetUp();
        put("data/items.json", ITEMS);
        // The reload must follow the put, or the tables would still hold what was read before this
        // item file was written.
        reload_tables();
        engine::viewport().set_size({ 800, 600 });
        vandor::Services::attach(*tree);
        auto* p = tree->current_scene()->add<vandor::Player>();
        // Level 10 meets both level_req values in the table (2 and 5), and hp and mp start full. A
        // test that needs a closed gate lowers these first.
        p->player_level = 10;
        p->player_class = "knight";
        p->player_gold = 100;
        p->player_max_hp = 200;
        p->player_hp = 200;
        p->player_max_mp = 80;
        p->player_mp = 80;
        player = p;
        layer = tree->current_scene()->add<engine::CanvasLayer>("GameUI");
        layer->set_layer(10);
        sink = std::make_unique<engine::Lifetime>();
        // The connection is tied to `sink` because the lambda captures the fixture, which must not
        // be called after the test is over.
        vandor::events().battle_log_message.connect(*sink,
                                                    [this](const std::string& l) { lines.push_back(l); });
        vandor::net().connect_to_server(server.url());
        // Connecting takes several turns of the tree. Stepping by 0 lets them happen without
        // adding simulated time, so timers start the test unspent.
        ASSERT_TRUE(testkit::wait_until([&] {
            tree->step(0);
            return vandor::net().is_connected_to_server();
        }));
    }
    // The client hangs up while the server member is still alive, and the log connection and
    // renderer go before the base fixture is taken down.
    void TearDown() override {
        vandor::net().disconnect_from_server();
        sink.reset();
        renderer.reset();
        WorldFixture::TearDown();
    }

    // `dt` can be set to land on an exact moment, as the transport time-out test does with one
    // long frame.
    void frame(int n = 1, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i)
            tree->step(dt);
    }
    // Adding 0.5 rounds to the nearest whole frame: 0.01 s gives 0.6 + 0.5 = 1.1, so one frame.
    // Plain truncation would give none.
    void seconds(double s) { frame(int(s * 60.0 + 0.5)); }

    // --- what the client sent ---
    std::vector<Record> sent() const {
        // Takes what has arrived by now, in order of arrival, without waiting. Frames that don't
        // parse are dropped, as are pings and the markers of the overload below.
        std::vector<Record> out;
        for (const std::string& f : server.received())
            if (auto r = engine::parse_record(f);
                r && rec::s(*r, "type") != "ping" && rec::s(*r, "type") != "zz_marker")
                out.push_back(*r);
        return out;
    }
    // Every message of the type sent so far: a marker sent last and seen arriving says the rest arrived.
    std::vector<Record> sent(const std::string& type) {
        vandor::net().send(Record { { "type", "zz_marker" } });
        // received() keeps old markers, so the count has to grow with the calls: the second call
        // waits until two markers are there. Waiting for just one would succeed at once on the
        // first call's marker.
        const size_t want = ++_markers;
        testkit::wait_until([&] {
            tree->step(0);
            size_t n = 0;
            for (const std::string& f : server.received())
                if (f.find("zz_marker") != std::string::npos) ++n;
            return n >= want;
        });
        std::vector<Record> out;
        for (const Record& r : sent())
            if (rec::s(r, "type") == type) out.push_back(r);
        return out;
    }
    // back() on an empty vector is undefined, hence the empty string when nothing was logged.
    std::string last_line() const { return lines.empty() ? std::string() : lines.back(); }

    // --- the player's hands ---
    engine::InputEvent push(engine::InputEvent e) {
        // The event is returned after delivery, so the caller can read whether something handled
        // it.
        tree->push_input(e);
        frame();
        return e;
    }
    // Half the size is a point in the control's own space; the transform carries it to the screen,
    // so scaled windows are hit correctly too.
    static Vec2 centre(const engine::Control* c) { return c->screen_transform().xform(c->size() * 0.5f); }
    void press_at(Vec2 p, MouseButton b = MouseButton::Left, bool double_click = false) {
        // The pointer moves first, in a frame of its own, so hover is settled before the button
        // goes down.
        push(InputEvent::mouse_motion(p));
        push(InputEvent::mouse_button(p, b, true, double_click));
    }
    void release_at(Vec2 p, MouseButton b = MouseButton::Left) {
        push(InputEvent::mouse_button(p, b, false));
    }
    void click_at(Vec2 p, MouseButton b = MouseButton::Left) {
        press_at(p, b);
        release_at(p, b);
    }
    void click(const engine::Control* c, MouseButton b = MouseButton::Left) {
        // A failed ASSERT leaves this helper, not the test that called it. A hidden control is
        // refused because the click would land on whatever is shown there.
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->is_visible_in_tree());
        click_at(centre(c), b);
    }
    void double_click(const engine::Control* c) {
        click(c);
        // The centre is worked out again, since the first click may have moved the layout.
        press_at(centre(c), MouseButton::Left, true);
        release_at(centre(c));
    }
    // A drag from one control to another, the pointer moving in steps with the button held.
    void drag(const engine::Control* from, const engine::Control* to) {
        // Both centres are taken before the press, so a target that moves during the drag is not
        // followed. The sixth step is 6/6, exactly the target: from x 100 to 160 the pointer
        // visits 110, 120 and so on up to 160.
        const Vec2 a = centre(from), b = centre(to);
        press_at(a);
        for (int i = 1; i <= 6; ++i)
            push(InputEvent::mouse_motion(a + (b - a) * (float(i) / 6.0f), {}, 1));
        release_at(b);
    }
    engine::InputEvent key(int32_t code, bool echo = false) {
        auto e = push(InputEvent::key(code, true, 0, echo));
        push(InputEvent::key(code, false));
        // The press is returned, not the release, so `handled` speaks of the key going down.
        return e;
    }

    template <class T> std::vector<T*> all(engine::Node* from = nullptr) {
        return testkit::all<T>(from ? from : &tree->root());
    }
    // The shown controls of that kind below `from` whose text is `text`.
    template <class T = engine::Button>
    std::vector<T*> with_text(const std::string& text, engine::Node* from = nullptr) {
        return testkit::all<T>(from ? from : &tree->root(),
                               [&](T* c) { return c->text() == text && c->is_visible_in_tree(); });
    }
    template <class T = engine::Button> T* find_text(const std::string& text, engine::Node* from = nullptr) {
        auto found = with_text<T>(text, from);
        // With several matches the first is taken silently; use with_text() to count them.
        return found.empty() ? nullptr : found.front();
    }
    engine::Label* label(const std::string& text, engine::Node* from = nullptr) {
        return find_text<engine::Label>(text, from);
    }
    engine::Button* button(const std::string& text, engine::Node* from = nullptr) {
        return find_text<engine::Button>(text, from);
    }

    // Draws the tree and saves build/artifacts/<name>; the number of distinct colours it holds.
    size_t screenshot(const std::string& name) {
        const engine::Vec2 view = engine::viewport().size();
        // Created at the first picture and reused, so the viewport must have its final size by
        // then, or the test must set `renderer` itself.
        if (!renderer) renderer = engine::Renderer::create_headless(int(view.x), int(view.y));
        // A frame first, so changes made by direct calls are laid out before drawing.
        frame();
        renderer->draw_frame(*tree);
        return save_screenshot(*renderer, name, 4);
    }

    // A quantity of 1 is left out of the record: item("Pão") is just a name, while item("Pão", 5)
    // also carries "quantity" 5.
    static Record item(const std::string& name, int qty = 1) {
        Record r { { "name", name } };
        if (qty != 1) r["quantity"] = qty;
        return r;
    }

    // Constructed with the fixture, so its url is ready when SetUp connects.
    testkit::WsTestServer server { silent() };
    vandor::Player* player { nullptr };
    engine::CanvasLayer* layer { nullptr };
    // Grows through the whole test; clear it before checking an exact list.
    std::vector<std::string> lines;
    std::unique_ptr<engine::Lifetime> sink;
    std::unique_ptr<engine::Renderer> renderer;

private:
    size_t _markers { 0 };
};

} // namespace trade_test
