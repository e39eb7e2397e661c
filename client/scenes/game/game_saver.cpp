// The character's saving (game_saver.hpp).
#include "client/scenes/game/game_saver.hpp"

#include "client/net/game_messages.hpp"
#include "client/scenes/game/game_context.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/core/timer.hpp"

#include <algorithm>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

namespace {

// A null, any other non-object and an empty object all count as a free place.
bool is_empty_place(const Record& v) { return !v.is_object() || v.empty(); }

Record row(const std::string& slot, int64_t index, const std::string& name, int64_t quantity,
           const Record& data) {
    return Record { { "slot", slot },
                    { "slot_index", index },
                    { "item_name", name },
                    { "quantity", quantity },
                    { "item_data", data } };
}

} // namespace

// The callbacks capture `this` while their connections are tied to `host`, so the saver must live
// for as long as the host's timers can fire.
void GameSaver::make_timers(engine::Node& host) {
    auto* inv = host.add<engine::Timer>(INV_SAVE_DELAY, true);
    inv->set_name("InvSaveTimer");
    inv->timeout.connect(host, [this] { _save_to_server(); });
    _inv_save_timer = inv;

    auto* autosave = host.add<engine::Timer>(AUTO_SAVE_INTERVAL, false, true);
    autosave->set_name("AutoSaveTimer");
    autosave->timeout.connect(host, [this] { _auto_save(); });
    _auto_save_timer = autosave;
}

void GameSaver::stop_inventory_timer() {
    // The timer is null until make_timers has run.
    if (_inv_save_timer) _inv_save_timer->stop();
}

// The checks run before anything is built or sent, so a false return leaves the list of awaited
// answers untouched.
bool GameSaver::_save_to_server() {
    // Once char_select is out the server may already hold the next character, and it applies a
    // save to whichever character is in play: this one's state would overwrite that one. The
    // switch's own save went out before the request.
    if (_char_switch_pending) {
        engine::log::debug("[save] troca de personagem em andamento, save ignorado");
        return false;
    }
    Player* p = _ctx.player();
    if (!p) {
        engine::log::warn("Game._save_to_server: player não encontrado, save ignorado");
        return false;
    }
    if (!net().is_connected_to_server()) {
        engine::log::warn("Game._save_to_server: WebSocket fechado, save ignorado");
        return false;
    }
    // One snapshot feeds the character's fields and the inventory rows, so both describe the same
    // moment.
    const Record s = p->get_net_snapshot();
    Record rows = _build_inventory_rows(s);
    if (engine::log::debug_enabled())
        engine::log::debug(fmt::sprintf("[save] char_save: map=%s pos=(%d,%d) items=%d",
                                        rec::s(s, "map_id", "?"), rec::i(s, "pos_x", 0),
                                        rec::i(s, "pos_y", 0), int(rows.size())));
    msg::CharSave save;
    save.level = rec::i(s, "level", 1);
    save.xp = rec::i(s, "xp", 0);
    // The fallbacks nest: a snapshot without hp but with max_hp 150 saves 150, and one with
    // neither saves 100.
    save.hp = rec::i(s, "hp", rec::i(s, "max_hp", 100));
    save.mp = rec::i(s, "mp", rec::i(s, "max_mp", 50));
    save.gold = rec::i(s, "gold", 0);
    save.map_id = rec::s(s, "map_id", "mapa_vandor");
    save.pos_x = rec::i(s, "pos_x", 39);
    save.pos_y = rec::i(s, "pos_y", 29);
    save.attack_mode = rec::i(s, "attack_mode", events().attack_mode);
    save.weapon_skill = rec::i(s, "weapon_skill", 0);
    save.shielding_skill = rec::i(s, "shielding_skill", 0);
    save.magic_skill = rec::i(s, "magic_skill", 0);
    save.distance_skill = rec::i(s, "distance_skill", 0);
    // `rows` is moved from here, so its size had to be logged earlier.
    save.inventory = std::move(rows);
    save.opened_chests = _build_chest_entries();
    save.quests = rec::obj(s, "quests");
    net().send(msg::char_save(save));
    // One entry is added for each save sent, in sending order; take_answer and take_error match
    // replies by that order.
    await(Awaited::Save);
    return true;
}

Record GameSaver::_build_inventory_rows(const Record& s) {
    Record rows = Record::array();
    const Record& backpack = rec::list(s, "backpack");
    // Free places are skipped but still counted, so an item keeps its position: a sword, a gap and
    // a potion give slot_index 0 and 2.
    for (size_t i = 0; i < backpack.size(); ++i) {
        const Record& item = backpack[i];
        if (is_empty_place(item)) continue;
        rows.push_back(row("backpack", int64_t(i), rec::s(item, "name"), rec::i(item, "quantity", 1), item));
    }
    const Record& equipment = rec::obj(s, "equipment");
    // The fixed slot list picks what is saved; an equipment key outside it yields no row. Each
    // slot holds one item, hence index 0 and quantity 1.
    for (const char* slot : Player::EQUIPMENT_SLOTS) {
        auto it = equipment.find(slot);
        if (it == equipment.end() || is_empty_place(*it)) continue;
        rows.push_back(row(slot, 0, rec::s(*it, "name"), 1, *it));
    }
    const Record& hotbar = rec::list(s, "hotbar");
    for (size_t i = 0; i < hotbar.size(); ++i) {
        const Record& slot = hotbar[i];
        if (is_empty_place(slot)) continue;
        // The name comes from a different field for a spell than for an item. An entry of another
        // type still gets a row, with an empty name and its full record as item_data.
        const std::string type = rec::s(slot, "type");
        std::string name;
        if (type == "spell")
            name = rec::s(slot, "spell_key");
        else if (type == "item")
            name = rec::s(rec::obj(slot, "item"), "name");
        rows.push_back(row("hotbar", int64_t(i), name, 1, slot));
    }
    return rows;
}

Record GameSaver::_build_chest_entries() {
    Record entries = Record::array();
    const Record& opened = events().opened_chests;
    if (!opened.is_object()) return entries;
    // Chests are stored as map id to a list of positions and leave as a flat list: two positions
    // under one map become two entries with the same map_id.
    for (auto it = opened.begin(); it != opened.end(); ++it) {
        if (!it->is_array()) continue;
        for (const Record& pos : *it)
            entries.push_back(Record {
                { "map_id", it.key() }, { "x", rec::i(pos, "x", 0) }, { "y", rec::i(pos, "y", 0) } });
    }
    return entries;
}

void GameSaver::_auto_save() {
    if (!_ctx.world()) return;
    _save_to_server();
}

void GameSaver::_on_inventory_updated() {
    // A burst of changes gives one save, a second after the last of them.
    if (_ctx.world_is_ready() && _inv_save_timer) _inv_save_timer->start();
}

// A level-up saves at once instead of going through the inventory timer.
void GameSaver::_on_player_level_up(int) { _save_to_server(); }

void GameSaver::await(Awaited kind) {
    // The oldest entry makes room first, so the list never exceeds MAX_AWAITED.
    if (_awaited.size() >= MAX_AWAITED) _awaited.pop_front();
    _awaited.push_back(kind);
}

int GameSaver::saves_unacked() const {
    return int(std::count(_awaited.begin(), _awaited.end(), Awaited::Save));
}

bool GameSaver::take_answer(Awaited kind) {
    auto it = std::find(_awaited.begin(), _awaited.end(), kind);
    if (it == _awaited.end()) return false;
    // The erased range includes the match: with Save, Switch, Save waiting, an answer to the
    // switch removes the first two and leaves the last Save.
    _awaited.erase(_awaited.begin(), std::next(it));
    return true;
}

void GameSaver::on_save_ack() {
    // An ack that no listed save was waiting for emits nothing, so it cannot end a wait.
    if (take_answer(Awaited::Save)) _save_answered.emit();
}

bool GameSaver::take_error(const std::string& text) {
    if (_awaited.empty()) return false;
    const Awaited answered = _awaited.front();
    // The entry goes before the signal is emitted, so a resumed wait no longer counts the refused
    // save.
    _awaited.pop_front();
    if (answered == Awaited::Switch) return true;
    engine::log::warn("[save] char_save recusado pelo servidor: " + text);
    _save_answered.emit();
    // False covers both a refused save and, above, an error that nothing was waiting for.
    return false;
}

// `acked` is a reference written across suspensions, so the caller's variable must outlive the
// task.
engine::Task GameSaver::_wait_save_ack(double timeout_sec, bool& acked) {
    // On the real clock: the wait goes on while the game is frozen after a death. The server
    // answers every save in order, so the wait ends with the answer to the last one sent; each
    // answer has the whole timeout.
    acked = false;
    // With two saves out, the first answer leaves one unacked and the loop waits again; the second
    // ends it. A timeout ends it at once, whatever is still unacked. The first wait comes before
    // any count, so the save must be sent beforehand.
    do
        acked = co_await engine::first_of(_save_answered, engine::real_seconds(timeout_sec));
    while (acked && saves_unacked() > 0);
    if (!acked)
        engine::log::warn(fmt::sprintf(
            "[save] save_ack NÃO recebido dentro de %.1fs — servidor pode não ter salvo", timeout_sec));
    else
        engine::log::debug("[save] save_ack OK");
}

} // namespace vandor
