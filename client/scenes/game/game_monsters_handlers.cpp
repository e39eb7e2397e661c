// Server messages of the monsters: arrival, moves, hit points, deaths, respawns and taming. The
// world's registry holds them by server id.
#include "client/scenes/game/game_monsters_handlers.hpp"

#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/battle_log.hpp"
#include "common/content_records.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::RichTextLabel;

void MonstersHandlers::register_into(MessageTable& table) {
    table.on("monster_spawn", *this, &MonstersHandlers::_on_monster_spawn);
    table.on("monster_move", *this, &MonstersHandlers::_on_monster_move);
    table.on("monster_hp", *this, &MonstersHandlers::_on_monster_hp);
    table.on("monster_die", *this, &MonstersHandlers::_on_monster_die);
    table.on("monster_despawn", *this, &MonstersHandlers::_on_monster_despawn);
    table.on("monster_respawn", *this, &MonstersHandlers::_on_monster_respawn);
    table.on("monster_tamed", *this, &MonstersHandlers::_on_monster_tamed);
    table.on("monster_tame_failed", *this, &MonstersHandlers::_on_monster_tame_failed);
    table.on("companion_died", *this, &MonstersHandlers::_on_companion_died);
}

void MonstersHandlers::_on_monster_spawn(const Record& msg) {
    // Dropped, not held, while a world is built: its zone list or a later spawn places it.
    if (!_ctx.world_is_ready() || _ctx.is_for_other_floor(msg)) return;
    _ctx.world()->spawn_server_monster(msg);
}

void MonstersHandlers::_on_monster_move(const Record& msg) {
    if (World* w = _ctx.world())
        w->move_server_monster(read_int(msg, "id", -1), read_int(msg, "x", 0), read_int(msg, "y", 0),
                               rec::s(msg, "dir"));
}

void MonstersHandlers::_on_monster_hp(const Record& msg) {
    World* w = _ctx.world();
    if (!w) return;
    const int id = read_int(msg, "id", -1);
    const int dmg = read_int(msg, "dmg", 0);
    const int attacker = read_int(msg, "attacker", 0);
    w->update_server_monster_hp(id, read_int(msg, "hp", 0), read_int(msg, "max_hp", 1), dmg, attacker);
    if (attacker != _ctx.own_id() || dmg <= 0) return;
    if (Enemy* e = w->get_server_monster(id))
        battle_log(
            fmt::sprintf("Você causou %d de dano em %s.", dmg,
                         RichTextLabel::escape(e->enemy_name.empty() ? e->monster_type : e->enemy_name)));
}

void MonstersHandlers::_on_monster_die(const Record& msg) {
    if (World* w = _ctx.world()) w->kill_server_monster(read_int(msg, "id", -1));
}

void MonstersHandlers::_on_monster_despawn(const Record& msg) {
    if (World* w = _ctx.world()) w->remove_server_monster(read_int(msg, "id", -1));
}

void MonstersHandlers::_on_monster_respawn(const Record& msg) {
    World* w = _ctx.world();
    if (!w || _ctx.is_for_other_floor(msg)) return;
    w->respawn_server_monster(read_int(msg, "id", -1), rec::s(msg, "mtype"), read_int(msg, "x", 0),
                              read_int(msg, "y", 0), read_int(msg, "hp", 0), read_int(msg, "max_hp", 1));
}

void MonstersHandlers::_on_monster_tamed(const Record& msg) {
    World* w = _ctx.world();
    Enemy* e = w ? w->get_server_monster(read_int(msg, "monster_id", -1)) : nullptr;
    if (!e) return;
    const int owner_id = read_int(msg, "owner_id", -1);
    const bool own = owner_id == _ctx.own_id();
    Player* p = own ? _ctx.player() : nullptr;
    engine::Node* owner = own ? static_cast<engine::Node*>(p) : w->get_remote_player(owner_id);
    e->become_companion(owner);
    if (p) {
        p->companion.reset(e);
        p->_set_target(nullptr);
    }
    battle_log(
        fmt::sprintf("[color=#00ff80]%s foi domesticado![/color]", RichTextLabel::escape(e->enemy_name)));
}

void MonstersHandlers::_on_monster_tame_failed(const Record& msg) {
    battle_log(RichTextLabel::escape(rec::s(msg, "reason", "Domesticação falhou.")));
}

void MonstersHandlers::_on_companion_died(const Record& msg) {
    if (read_int(msg, "owner_id", -1) == _ctx.own_id())
        if (Player* p = _ctx.player()) p->companion.reset();
    const int monster_id = read_int(msg, "monster_id", -1);
    if (World* w = _ctx.world(); w && monster_id >= 0)
        if (Enemy* e = w->get_server_monster(monster_id)) e->release_companion();
    battle_log(fmt::sprintf("[color=red]%s foi liberado/morreu em combate.[/color]",
                            RichTextLabel::escape(rec::s(msg, "monster_type", "companheiro"))));
}

} // namespace vandor
