// The local character's record: what it wires when it enters the tree, loading from the
// server's world_enter record (or an earlier node's snapshot) with the saved inventory rows,
// the snapshot itself, the class sprite, the announcement of every statistic, the outfit tint
// and the character's own context menu.
#include "client/scenes/world/entities/player.hpp"

#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/nameplate.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/scenes/world/world_windows.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/named_values.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/popup_menu.hpp"

#include <cmath>
#include <fmt/printf.h>
#include <map>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::Vec2i;

namespace {

// The sheet the scene shows until a class sprite applies (or when none does).
constexpr const char* SCENE_SHEET = "res://assets/classes/knight.png";

bool is_item(const Record& v) { return v.is_object() && !v.empty(); }

// A flag as a record may carry it: true/false, or a number (non-zero is true).
bool read_flag(const Record& r, std::string_view key) {
    if (!r.is_object()) return false;
    auto it = r.find(std::string(key));
    if (it == r.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return rec::as_f(*it, 0.0) != 0.0;
    return false;
}

Record empty_equipment() {
    Record e = Record::object();
    for (const char* slot : Player::EQUIPMENT_SLOTS)
        e[slot] = Record::object();
    return e;
}

// The sheet rows by direction, indexed (dx + 1) * 3 + (dy + 1): the diagonals take the row of
// their vertical direction.
std::array<int, 9> direction_rows(const DirRows& r) {
    std::array<int, 9> t {};
    auto set = [&](int dx, int dy, int row) { t[size_t((dx + 1) * 3 + (dy + 1))] = row; };
    set(0, -1, r.up);
    set(-1, -1, r.up);
    set(1, -1, r.up);
    set(-1, 0, r.left);
    set(0, 1, r.down);
    set(-1, 1, r.down);
    set(1, 1, r.down);
    set(1, 0, r.right);
    set(0, 0, r.down);
    return t;
}

} // namespace

Player::Player()
    : Node2D("Player") {
    equipment = empty_equipment();
    _dir_row = direction_rows(DirRows {});
    auto sprite = std::make_unique<engine::Sprite2D>("Sprite");
    sprite->set_texture(engine::load_texture(SCENE_SHEET));
    sprite->set_hframes(_sprite_hframes);
    sprite->set_vframes(4);
    sprite->set_scale({ 0.65f, 0.65f });
    sprite->set_offset({ 0, -3 });
    _sprite = static_cast<engine::Sprite2D*>(add_child(std::move(sprite)));
    _anim_timer = add<engine::Timer>(ANIM_INTERVAL);
    _anim_timer->set_name("AnimTimer");
    _attack_cooldown = add<engine::Timer>(1.0, true);
    _attack_cooldown->set_name("AttackCooldown");
    _refresh_frame();
}

Player::~Player() = default;

void Player::enter_tree() {
    for (const char* part : { "skin", "hair", "shirt", "pants" })
        outfit_colors[part] = engine::Color::white();
    _apply_outfit_shader();
    set_z_index(2);
    _anim_timer->timeout.connect(*this, [this] { _on_anim_tick(); });
    _attack_cooldown->set_wait_time(1.0);
    add_to_group("player");
    _connect_events();
    attack_mode = events().attack_mode;
    start_task(_build_nameplate());
}

void Player::_connect_events() {
    if (_events_connected) return;
    _events_connected = true;
    Events& ev = events();
    ev.chat_opened.connect(*this, [this] {
        _chat_open = true;
        _cancel_hold(); // a hold does not outlast what stops the character's hands
    });
    // The window lost the focus: whatever was held has let go.
    engine::input_state().released_all.connect(*this, [this] { _cancel_hold(); });
    ev.chat_closed.connect(*this, [this] { _chat_open = false; });
    ev.minimap_clicked.connect(*this, [this](Vec2i t) { _on_minimap_clicked(t); });
    ev.spell_cast_by_name.connect(*this, [this](const std::string& key) { cast_spell(key); });
    ev.player_health_changed.connect(*this, [this](int, int) { _update_hp_bar(); });
    ev.player_mana_changed.connect(*this, [this](int, int) { _update_mp_bar(); });
    ev.enemy_targeted.connect(*this,
                              [this](engine::Node* n) { _on_enemy_targeted(dynamic_cast<Enemy*>(n)); });
    ev.pvp_player_targeted.connect(
        *this, [this](engine::Node* n) { _on_pvp_player_targeted(dynamic_cast<RemotePlayer*>(n)); });
    ev.attack_mode_changed.connect(*this, [this](int mode) { attack_mode = mode; });
    ev.mobile_move_dir.connect(*this, [this](Vec2i d) {
        // Only the eight unit steps or zero are directions.
        _mobile_dir = { std::clamp(d.x, -1, 1), std::clamp(d.y, -1, 1) };
    });
    ev.mobile_attack_pressed.connect(*this, [this] { try_attack(); });
    ev.quest_accepted.connect(*this, [this](const Record& q) { _on_quest_offered(q); });
    ev.quest_cancelled.connect(*this, [this](const std::string& id) { _cancel_quest(id); });
    ev.quest_kill_registered.connect(*this, [this](const std::string& type) { _on_quest_kill(type); });
    ev.inventory_updated.connect(*this, [this] { _check_gather_progress(); });
    ev.player_grid_moved.connect(*this, [this](Vec2i) { _check_explore_progress(); });
}

// ---------------------------------------------------------------- loading

void Player::load_from_net(const Record& r) {
    save_slot = -1;
    player_name = rec::s(r, "name", "Herói");
    player_class = rec::s(r, "class");
    is_gm = read_flag(r, "is_gm");
    int level = rec::clamp_int(rec::i(r, "level", 1), INT32_MIN, INT32_MAX);
    if (level <= 0) {
        engine::log::warn(
            fmt::sprintf("Player.load_from_net: level invalido %d, normalizando para 1", level));
        level = 1;
    }
    player_level = level;
    player_xp = rec::i(r, "xp", 0);
    player_gold = rec::i(r, "gold", 0);

    const ClassConfig& cls = game_data().class_config(player_class);
    const int64_t gained = level - 1;
    auto per_level = [&](std::optional<int> base, int base_def, std::optional<int> step) {
        return rec::clamp_int(base.value_or(base_def) + gained * step.value_or(0), INT32_MIN, INT32_MAX);
    };
    player_damage = per_level(cls.base_damage, 5, cls.damage_per_level);
    const int class_hp = per_level(cls.base_health, 100, cls.hp_per_level);
    const int class_mp = per_level(cls.base_mana, 50, cls.mana_per_level);
    if (rec::has(r, "max_hp")) {
        player_max_hp = rec::clamp_int(rec::i(r, "max_hp", class_hp), 0, INT32_MAX);
        player_max_mp = rec::clamp_int(rec::i(r, "max_mp", class_mp), 0, INT32_MAX);
    } else {
        player_max_hp = class_hp;
        player_max_mp = class_mp;
    }
    player_hp = rec::clamp_int(rec::i(r, "hp", player_max_hp), 0, INT32_MAX);
    player_mp = rec::clamp_int(rec::i(r, "mp", player_max_mp), 0, INT32_MAX);

    const Record* rows = r.is_object() && r.contains("inventory") ? &r["inventory"] : nullptr;
    if (rows && rows->is_array()) {
        _load_inventory_rows(*rows);
    } else {
        backpack = Record::array();
        for (const Record& item : rec::list(r, "backpack"))
            if (is_item(item)) backpack.push_back(item);
        equipment = rec::obj(r, "equipment");
        hotbar = Record::array();
        for (const Record& slot : rec::list(r, "hotbar")) {
            if (hotbar.size() >= size_t(HOTBAR_SLOTS)) break;
            hotbar.push_back(slot.is_object() ? slot : Record::object());
        }
        if (hotbar.empty()) hotbar = default_hotbar();
    }

    if (const int64_t mode = rec::i(r, "attack_mode", -1); mode >= 0) {
        attack_mode = int(std::min<int64_t>(mode, 3));
        events().attack_mode = attack_mode;
        events().attack_mode_changed.emit(attack_mode);
    }
    weapon_skill = rec::i(r, "weapon_skill", weapon_skill);
    shielding_skill = rec::i(r, "shielding_skill", shielding_skill);
    magic_skill = rec::i(r, "magic_skill", magic_skill);
    distance_skill = rec::i(r, "distance_skill", distance_skill);
    if (const int skull = rec::clamp_int(rec::i(r, "skull", 0), INT32_MIN, INT32_MAX); skull != skull_type)
        update_skull(skull);
    if (Nameplate* np = nameplate()) np->name_label()->set_text(player_name);
    _apply_class_sprite();
    _update_class_cache();
    // Quest progress kept with the character (the server's save, or the snapshot of the node
    // before a map load); the gather check of the announcement below sees it.
    _load_quests(r.is_object() && r.contains("quests") ? r["quests"] : rec::empty_obj());
    _announce_stats();
}

void Player::_load_inventory_rows(const Record& rows) {
    backpack = Record::array();
    hotbar = Record::array();
    for (int i = 0; i < HOTBAR_SLOTS; ++i)
        hotbar.push_back(Record::object());
    equipment = empty_equipment();
    // Backpack rows by their index: the gaps close up afterwards, so the rows are kept in index
    // order without growing a list to the index (an index from outside may be anything).
    std::map<int64_t, Record> places;
    for (const Record& row : rows) {
        if (!row.is_object()) continue;
        const std::string slot = rec::s(row, "slot");
        const int64_t index = rec::i(row, "slot_index", 0);
        const Record& data = rec::obj(row, "item_data");
        if (slot == "backpack") {
            if (index >= 0) places[index] = data;
        } else if (slot == "hotbar") {
            if (index >= 0 && index < HOTBAR_SLOTS) hotbar[size_t(index)] = data;
        } else {
            for (const char* s : EQUIPMENT_SLOTS)
                if (slot == s) equipment[slot] = data;
        }
    }
    for (auto& [index, item] : places)
        if (is_item(item)) backpack.push_back(std::move(item));

    bool any_hotbar = false;
    for (const Record& slot : hotbar)
        any_hotbar = any_hotbar || is_item(slot);
    if (!any_hotbar) hotbar = default_hotbar();

    int equipped = 0, in_hotbar = 0;
    for (const char* s : EQUIPMENT_SLOTS)
        equipped += is_item(equipment[s]) ? 1 : 0;
    for (const Record& slot : hotbar)
        in_hotbar += is_item(slot) ? 1 : 0;
    engine::log::print(fmt::sprintf("[load] inventário carregado: %d backpack, %d equip, %d hotbar",
                                    int(backpack.size()), equipped, in_hotbar));
}

Record Player::default_hotbar() const {
    Record bar = Record::array();
    for (int i = 0; i < HOTBAR_SLOTS; ++i) {
        const std::string key = _class_spell(i);
        bar.push_back(key.empty() ? Record::object() : Record { { "type", "spell" }, { "spell_key", key } });
    }
    return bar;
}

std::string Player::_class_spell(int i) const {
    const ClassConfig& cls = game_data().class_config(player_class);
    return i >= 0 && size_t(i) < cls.spells.size() ? cls.spells[size_t(i)] : std::string();
}

void Player::_apply_class_sprite() {
    const ClassConfig& cls = game_data().class_config(player_class);
    const std::string path = is_gm ? std::string(GM_SPRITE) : cls.sprite;
    if (path.empty()) return;
    engine::TextureRef tex = engine::load_texture(path);
    if (!tex) return;
    _sprite->set_texture(std::move(tex));
    _sprite_hframes = std::clamp(cls.hframes.value_or(9), 1, 64);
    _sprite->set_hframes(_sprite_hframes);
    _sprite->set_vframes(cls.vframes);
    _sprite->set_scale({ float(cls.sprite_scale), float(cls.sprite_scale) });
    _sprite->set_offset(cls.sprite_offset);
    if (cls.has_dir_rows) _dir_row = direction_rows(cls.dir_rows);
    _refresh_frame();
}

void Player::_announce_stats() {
    Events& ev = events();
    auto counter = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    ev.player_health_changed.emit(player_hp, player_max_hp);
    ev.player_mana_changed.emit(player_mp, player_max_mp);
    ev.player_xp_changed.emit(player_xp, xp_to_next_level());
    ev.player_gold_changed.emit(player_gold);
    ev.player_class_changed.emit(player_class, player_level);
    ev.player_skills_changed.emit(counter(weapon_skill), counter(shielding_skill), counter(magic_skill),
                                  counter(distance_skill));
    ev.inventory_updated.emit();
}

// ---------------------------------------------------------------- snapshot

Record Player::get_net_snapshot() const {
    Record s = tree() ? NamedValues(*tree()).get(named::net_world_enter) : Record::object();
    if (!s.is_object()) s = Record::object();
    s["name"] = player_name;
    s["class"] = player_class;
    s["level"] = player_level;
    s["xp"] = player_xp;
    s["hp"] = is_dead ? player_max_hp : player_hp;
    s["max_hp"] = player_max_hp;
    s["mp"] = player_mp;
    s["max_mp"] = player_max_mp;
    s["gold"] = player_gold;
    s["damage"] = player_damage;
    s["backpack"] = backpack;
    s["equipment"] = equipment;
    s["hotbar"] = hotbar;
    s["pos_x"] = grid_pos.x;
    s["pos_y"] = grid_pos.y;
    if (const World* w = world_ref.get()) s["map_id"] = w->map_id;
    s["weapon_skill"] = weapon_skill;
    s["shielding_skill"] = shielding_skill;
    s["magic_skill"] = magic_skill;
    s["distance_skill"] = distance_skill;
    // The live mode (the shared one the player mirrors): the record's own would bring back, at
    // every map load and save, the mode the character entered the world with.
    s["attack_mode"] = events().attack_mode;
    s["quests"] = _active_quests;
    s.erase("inventory");
    return s;
}

int Player::skill_level(int64_t xp) { return xp <= 0 ? 0 : int(std::sqrt(double(xp) / 50.0)); }

// ---------------------------------------------------------------- outfit and own menu

void Player::_apply_outfit_shader() {
    auto it = outfit_colors.find("skin");
    _sprite->set_modulate(it == outfit_colors.end() ? engine::Color::white() : it->second);
}

void Player::_open_context_menu(Vec2 screen_pos) {
    if (!tree()) return;
    auto* menu = tree()->root().add<engine::PopupMenu>();
    menu->set_name("PlayerContextMenu");
    menu->add_item("Examinar", 0);
    menu->add_separator();
    menu->add_item("Alterar cor de pele", 1);
    menu->add_item("Alterar nome", 2);
    engine::NodeRef<Player> self(this);
    menu->id_pressed.connect(*menu, [self, menu](int id) {
        Player* p = self.get();
        if (p && p->tree() && id >= 0 && id <= 2) open_outfit_menu(*p, static_cast<OutfitPage>(id));
        menu->queue_free();
    });
    // Closed without a choice (a press elsewhere, Escape): it goes as well.
    menu->popup_hide.connect(*menu, [menu] { menu->queue_free(); });
    menu->popup(_popup_point(screen_pos));
}

Player* local_player(const engine::Node& from) {
    engine::SceneTree* tree = from.tree();
    return tree ? dynamic_cast<Player*>(tree->first_node_in_group("player")) : nullptr;
}

} // namespace vandor
