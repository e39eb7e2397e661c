// The local character's targets as the pointer finds them: the monster on a clicked tile, who
// stands on a tile, the straight-line distance, readable class names and the menu of another
// player (inspect, follow, attack, whisper, party). Choosing, clearing and announcing targets is
// the PlayerFighting part's (player_combat.cpp).
#include "client/net/party_messages.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/popup_menu.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <cctype>
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Vec2i;

namespace {

// For names that end up in the battle log, where square brackets would be read as markup.
std::string escaped(const std::string& text) { return engine::RichTextLabel::escape(text); }

} // namespace

// Straight-line, not in steps: a diagonal neighbour is about 1.41 away and a tile two to the side
// is 2, so a limit of 1.5 means the eight tiles around. The coordinates become doubles before the
// subtraction, which keeps extreme values from overflowing.
double Player::tile_distance(Vec2i a, Vec2i b) {
    const double dx = double(a.x) - double(b.x), dy = double(a.y) - double(b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// ---------------------------------------------------------------- the monster target

void Player::_try_target_enemy_at(Vec2i tile) {
    // The old target goes first, even before the world is checked, so a click on a tile without a
    // monster deselects.
    _set_target(nullptr);
    const World* w = world_ref.get();
    if (!w) return;
    for (Enemy* e : w->get_enemies()) {
        // A companion is passed over but the search goes on, so a monster later in the list on the
        // same tile is still found.
        if (e->grid_pos != tile || e->is_companion) continue;
        _set_target(e);
        // Path and pending interaction are dropped before the action by mode; in the other order,
        // a walk started by that action would be wiped at once.
        _walk_path.clear();
        _drop_pending_interact();
        _combat.act_on_target_by_mode();
        return;
    }
}

// ---------------------------------------------------------------- who stands where

RemotePlayer* Player::_get_remote_player_at(Vec2i tile) const {
    if (!tree()) return nullptr;
    for (engine::Node* n : tree()->nodes_in_group("remote_players"))
        if (auto* rp = dynamic_cast<RemotePlayer*>(n); rp && rp->grid_pos == tile) return rp;
    return nullptr;
}

// Takes the first match in the world's list and, unlike _try_target_enemy_at, does not pass over
// companions.
Enemy* Player::_enemy_at(Vec2i tile) const {
    const World* w = world_ref.get();
    if (!w) return nullptr;
    for (Enemy* e : w->get_enemies())
        if (e->grid_pos == tile) return e;
    return nullptr;
}

// Asks the scene tree's group instead of the world's list, so it also answers without a world
// reference; outside the tree the answer is false.
bool Player::_enemy_stands_on(Vec2i tile) const {
    if (!tree()) return false;
    for (engine::Node* n : tree()->nodes_in_group("enemies"))
        if (auto* e = dynamic_cast<Enemy*>(n); e && e->grid_pos == tile) return true;
    return false;
}

// ---------------------------------------------------------------- the class's attack

std::string Player::readable_class_name(const std::string& key) {
    // Words split at underscores and before a capital inside a word.
    std::vector<std::string> words(1);
    // Both dark_knight and DarkKnight become "Dark Knight". Every capital after the start of a
    // word opens a new one, so NPC becomes "N P C".
    for (char c : key) {
        if (c == '_' || c == ' ') {
            // A new word is opened only after a non-empty one, so doubled or leading separators
            // add nothing.
            if (!words.back().empty()) words.emplace_back();
            continue;
        }
        // The cast matters: std::isupper is undefined for a negative char, which bytes of accented
        // letters can be.
        if (std::isupper(static_cast<unsigned char>(c)) && !words.back().empty()) words.emplace_back();
        words.back() += c;
    }
    std::string out;
    for (std::string& w : words) {
        // A trailing underscore leaves an empty last word, and an empty key leaves nothing but
        // one; skipping it avoids a stray space.
        if (w.empty()) continue;
        for (size_t i = 0; i < w.size(); ++i) {
            const auto u = static_cast<unsigned char>(w[i]);
            w[i] = char(i == 0 ? std::toupper(u) : std::tolower(u));
        }
        out += (out.empty() ? "" : " ") + w;
    }
    return out;
}

// ---------------------------------------------------------------- another player's menu

int Player::_get_our_id() const {
    if (!tree()) return -1;
    return NamedValues(*tree()).own_character_id();
}

// The menu hangs from the tree's root and not from either player, so it has to free itself, on a
// choice or on being dismissed.
void Player::_open_player_context_menu(Vec2 screen_pos, RemotePlayer* player) {
    if (!tree() || !player) return;
    const Events& ev = events();
    const bool in_party = ev.in_party();
    // Leadership counts only inside a party, so a leader_id left over in party_state or defaulting
    // to 0 gives no rights.
    const bool leads = in_party && rec::i(ev.party_state, "leader_id", 0) == _get_our_id();
    const bool member = in_party && ev.is_party_member(player->char_id);
    const std::string& name = player->char_name;

    auto* menu = tree()->root().add<engine::PopupMenu>();
    menu->set_name("RemotePlayerContextMenu");
    menu->add_item(fmt::sprintf("Inspecionar %s", name), 0);
    menu->add_item("Seguir jogador", 1);
    menu->add_item(fmt::sprintf("Atacar %s", name), 2);
    menu->add_separator();
    menu->add_item("Enviar mensagem", 3);
    // Inviting is offered to someone without a party, or to a leader facing an outsider. An
    // ordinary member gets no party entries at all.
    if (!in_party || (leads && !member)) menu->add_item("Convidar para party", 4);
    if (leads && member && player->char_id != _get_our_id()) {
        menu->add_item(fmt::sprintf("Expulsar %s da party", name), 5);
        menu->add_item(fmt::sprintf("Promover %s a líder", name), 6);
    }
    // Either player can be gone by the time an entry is pressed, so the handler holds references
    // and asks them again instead of keeping raw pointers.
    engine::NodeRef<Player> self(this);
    engine::NodeRef<RemotePlayer> target(player);
    menu->id_pressed.connect(*menu, [self, target, menu](int id) {
        if (Player* p = self.get()) p->_on_player_menu_choice(id, target.get());
        menu->queue_free();
    });
    menu->popup_hide.connect(*menu, [menu] { menu->queue_free(); });
    menu->popup(_popup_point(screen_pos));
}

void Player::_on_player_menu_choice(int id, RemotePlayer* player) {
    if (!player) return; // the player left while the menu was open
    // The numbers are the ids given to the entries in _open_player_context_menu; the two lists
    // must change together.
    switch (id) {
    case 0:
        battle_log(fmt::sprintf("[b]%s[/b] — Classe: %s", escaped(player->char_name),
                                escaped(readable_class_name(player->char_class))));
        break;
    case 1:
        _set_follow_player(player);
        break;
    case 2:
        _set_pvp_target(player);
        break;
    case 3:
        events().chat_whisper_target_set.emit(player->char_name);
        break;
    case 4:
        // An invitation goes by name, while kick and promote below go by character id.
        net().send(msg::party_invite(player->char_name));
        break;
    case 5:
        net().send(msg::party_kick(player->char_id));
        break;
    case 6:
        net().send(msg::party_promote(player->char_id));
        break;
    default:
        break;
    }
}

} // namespace vandor
