// The side panel's "Batalha" section: the monsters and other players in the camera's view, one
// row each (picture, name button that targets, health bar), refreshed twice a second, with the
// current targets highlighted; and the three attack-mode buttons of its header.
#include "client/scenes/kit/outside_text.hpp"
#include "client/scenes/ui/panels/side_panel.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/texture_button.hpp"
#include "engine/ui/texture_rect.hpp"

#include <cmath>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;
using engine::Vec2;

namespace {

constexpr Color MONSTER_NAME { 1.0f, 0.85f, 0.85f };
constexpr Color PLAYER_NAME { 0.55f, 0.8f, 1.0f };
// The two highlights are set as the modulate of a whole row, so they tint its picture, name and
// bar together. Setting white again puts the row back as it was made.
constexpr Color ENEMY_HIGHLIGHT { 1.0f, 0.45f, 0.45f };
constexpr Color PVP_HIGHLIGHT { 1.0f, 0.55f, 0.55f };
constexpr Color MODE_ON { 1, 1, 1, 1 };
constexpr Color MODE_OFF { 0.45f, 0.45f, 0.45f, 0.8f };

struct ModeButton {
    const char* image;
    const char* tooltip;
};
// The place in this table is the mode number: the button made from entry i calls
// _set_attack_mode(i), and that number goes out with the event. Changing the order changes what
// each button sends. The build loop and _attack_mode_btns both count on three entries.
constexpr ModeButton MODES[3] = {
    { "res://assets/UI/btn_attack_parado.png", "Parado: não segue o inimigo" },
    { "res://assets/UI/btn_attack_seguir.png", "Seguir: persegue atacando" },
    { "res://assets/UI/btn_attack_esquiva.png", "Esquiva: mantém 3 tiles de distância" },
};

// A still picture of one frame of a sheet: the sheet, the frame's region and the tint.
struct Still {
    engine::TextureRef texture;
    engine::Rect2 region;
    Color tint { Color::white() };
};

// Cuts one frame out of the sprite's sheet: the third row, or the last row if there are fewer, and
// either the first or the middle column. A 96 x 128 sheet of 3 columns and 4 rows has frames of 32
// x 32; with middle_column the column is 3 / 2 = 1 and the row 2, so the region starts at (32,
// 64). Without a sprite, a texture or a frame of positive size there is no still.
std::optional<Still> still_of(const engine::Sprite2D* sprite, bool middle_column, bool tinted) {
    if (!sprite || !sprite->texture()) return std::nullopt;
    const Vec2 size = sprite->texture()->size();
    // A frame count below one is taken as one, which keeps the divisions below from dividing by
    // zero.
    const int cols = std::max(1, sprite->hframes()), rows = std::max(1, sprite->vframes());
    const float fw = size.x / float(cols), fh = size.y / float(rows);
    if (!(fw > 0 && fh > 0)) return std::nullopt;
    const int row = std::min(2, rows - 1), col = middle_column ? cols / 2 : 0;
    Still s { sprite->texture(), { float(col) * fw, float(row) * fh, fw, fh }, Color::white() };
    if (tinted) s.tint = sprite->modulate() * sprite->self_modulate();
    return s;
}

// A maximum of zero or less gives a full ratio, so a node whose maximum is not known gets the
// colour of good health and not the red one. The casts come before the division because whole
// numbers would give 0 for every partly filled bar.
float ratio_of(int hp, int max_hp) { return max_hp <= 0 ? 1.0f : float(hp) / float(max_hp); }

// The live row of a live node (an entry whose node has gone may share its address with a new one).
engine::Control* row_of(const std::unordered_map<const engine::Node*, SidePanel::BattleRow>& rows,
                        const engine::Node* n) {
    if (!n) return nullptr;
    auto it = rows.find(n);
    return it != rows.end() && it->second.node.get() == n ? it->second.row.get() : nullptr;
}

// Holds the scale between 0.8 and hi: with hi at 1.2, 0.5 becomes 0.8 and 2.0 becomes 1.2. NaN and
// the infinities become 1.0, since std::clamp would let a NaN through into the sizes.
double clamped_touch_scale(double scale, double hi) {
    return std::isfinite(scale) ? std::clamp(scale, 0.8, hi) : 1.0;
}

} // namespace

void SidePanel::build_attack_mode_buttons(engine::HBoxContainer& row) {
    // The mode is read from the shared event state, which outlives the panel, so a new panel shows
    // the mode chosen on an earlier one. Nothing is emitted while building.
    _attack_mode = events().attack_mode;
    for (int i = 0; i < 3; ++i) {
        auto* b = row.add<engine::TextureButton>();
        b->set_name(std::string("AttackMode") + char('0' + i));
        b->set_texture_normal(engine::load_texture(MODES[i].image));
        b->set_ignore_texture_size(true);
        b->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        b->set_focus_mode(engine::FocusMode::None);
        b->set_tooltip_text(MODES[i].tooltip);
        b->pressed.connect(*this, [this, i] { _set_attack_mode(i); });
        _attack_mode_btns[size_t(i)] = b;
    }
    // Both calls work through _attack_mode_btns, so they must come after the loop that fills it.
    _apply_attack_mode_btn_size(rec::f(settings().ui, "touch_ui_scale", 1.0));
    _update_attack_mode_buttons();
}

// Sizes are rounded to whole pixels: a scale of 1.2 gives 31 x 24 (from 31.2 x 24) and 0.8 gives
// 21 x 16 (from 20.8 x 16). Buttons not made yet are null and are skipped.
void SidePanel::_apply_attack_mode_btn_size(double scale) {
    const double s = clamped_touch_scale(scale, ATK_MODE_MAX_SCALE);
    const Vec2 size { float(std::round(ATK_MODE_BTN_BASE_W * s)),
                      float(std::round(ATK_MODE_BTN_BASE_H * s)) };
    for (engine::TextureButton* b : _attack_mode_btns)
        if (b) b->set_custom_minimum_size(size);
}

// The panel's copy, the shared copy and the buttons are all updated before the event goes out, so
// a listener that reads events().attack_mode finds the new mode there. A press on the mode already
// active emits again.
void SidePanel::_set_attack_mode(int mode) {
    _attack_mode = mode;
    events().attack_mode = mode;
    _update_attack_mode_buttons();
    events().attack_mode_changed.emit(mode);
}

void SidePanel::_update_attack_mode_buttons() {
    for (size_t i = 0; i < _attack_mode_btns.size(); ++i)
        if (engine::TextureButton* b = _attack_mode_btns[i])
            b->set_modulate(int(i) == _attack_mode ? MODE_ON : MODE_OFF);
}

void SidePanel::build_battle_section(PanelSection* s) {
    _battle_box = s->content->add<engine::VBoxContainer>();
    _battle_box->set_name("BattleList");
    _battle_box->set_separation(2);
    _battle_box->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    // The list is brought up to date by polling, so between two ticks a row can be up to 0.5 s
    // behind its node. That is why rows hold their nodes by NodeRef and test them before use.
    auto* timer = add<engine::Timer>(BATTLE_REFRESH, false, true);
    timer->set_name("BattleRefresh");
    timer->timeout.connect(*this, [this] { _refresh_battle_list(); });
}

// Tests the node's position, not the extent of its picture, against the camera's view in world
// units. With a 1280 x 720 viewport and a zoom of 2, the half view is 320 x 180; around a centre
// of (1000, 500), x counts from 680 up to but not including 1320. A node that is no canvas item is
// never on screen; with no camera, every canvas item is.
bool SidePanel::on_screen(const engine::Node* node) const {
    const auto* item = engine::as_canvas_item(node);
    if (!item) return false;
    const engine::Camera2D* cam = tree() ? engine::Camera2D::current(tree()) : nullptr;
    if (!cam) return true;
    const Vec2 zoom = cam->zoom();
    // Written as "not greater than zero" so that a NaN zoom is caught as well as zero or a
    // negative one, before the divisions by it.
    if (!(zoom.x > 0) || !(zoom.y > 0)) return true;
    const Vec2 half { engine::viewport().size().x / zoom.x * 0.5f,
                      engine::viewport().size().y / zoom.y * 0.5f };
    const Vec2 c = cam->screen_center(), p = item->global_position();
    return p.x >= c.x - half.x && p.x < c.x + half.x && p.y >= c.y - half.y && p.y < c.y + half.y;
}

// The limits belong to the lower band: 51 of 100 is green, 50 of 100 is already amber and 25 of
// 100 is red.
void SidePanel::update_monster_bar(engine::ProgressBar* bar, int hp, int max_hp) {
    bar->set_max(max_hp);
    bar->set_value(hp);
    const float r = ratio_of(hp, max_hp);
    apply_bar_style(bar, r > 0.5f    ? Color { 0.0f, 0.75f, 0.0f }
                         : r > 0.25f ? Color { 0.75f, 0.55f, 0.0f }
                                     : Color { 0.75f, 0.0f, 0.0f });
}

// Uses the same limits as the monster bar with other colours. A maximum of zero or less makes the
// bar run to 100 while ratio_of reports full, so such a player keeps a blue bar, filled by the
// bare health number.
void SidePanel::update_player_bar(engine::ProgressBar* bar, int hp, int max_hp) {
    bar->set_max(max_hp > 0 ? max_hp : 100);
    bar->set_value(hp);
    const float r = ratio_of(hp, max_hp);
    apply_bar_style(bar, r > 0.5f    ? Color { 0.2f, 0.45f, 0.85f }
                         : r > 0.25f ? Color { 0.55f, 0.35f, 0.75f }
                                     : Color { 0.75f, 0.1f, 0.1f });
}

// Builds a row with the picture on the left and the name button above the health bar on the right,
// and appends it to the list. The bar is handed back through bar_out so that refresh_rows can
// update it without searching the row.
engine::Control* SidePanel::make_battle_row(engine::Node* node, bool player, engine::ProgressBar*& bar_out) {
    auto* enemy = player ? nullptr : dynamic_cast<Enemy*>(node);
    auto* remote = player ? dynamic_cast<RemotePlayer*>(node) : nullptr;
    auto* row = _battle_box->add<engine::PanelContainer>();
    row->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    auto* line = row->add<engine::HBoxContainer>();
    line->set_separation(4);
    auto* picture = line->add<engine::Control>();
    picture->set_name("Picture");
    picture->set_custom_minimum_size({ SPRITE_SIZE, SPRITE_SIZE });
    picture->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    picture->set_v_size_flags(engine::SizeFlags::SHRINK_CENTER);
    picture->set_mouse_filter(engine::MouseFilter::Ignore);
    // Monsters are shown from the middle column with their sprite's tint, players from the first
    // column without it.
    if (auto still = still_of(enemy    ? enemy->sprite()
                              : remote ? remote->sprite()
                                       : nullptr,
                              !player, !player)) {
        // The still is copied into the draw function, so drawing never touches the sprite, which
        // may be freed before the row. The row therefore keeps the picture and tint it was made
        // with.
        picture->on_draw = [s = *still](engine::Canvas& canvas) {
            // Scaled by the longer side so the frame fits the square: a 32 x 64 frame gets k = 26
            // / 64 and is drawn 13 x 26, starting 6.5 px from the left. still_of has already
            // refused frames without a positive size, so the divisor is above zero.
            const float k = SPRITE_SIZE / std::max(s.region.size.x, s.region.size.y);
            const Vec2 size = s.region.size * k;
            canvas.set_texture_filter(engine::TextureFilter::Nearest);
            canvas.draw_texture_region(s.texture,
                                       { Vec2 { SPRITE_SIZE, SPRITE_SIZE } * 0.5f - size * 0.5f, size },
                                       s.region, s.tint);
            canvas.set_texture_filter(std::nullopt);
        };
    }
    auto* inner = line->add<engine::VBoxContainer>();
    inner->set_separation(2);
    inner->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    auto* name = inner->add<engine::Button>(shown_name(enemy    ? enemy->enemy_name
                                                       : remote ? remote->char_name
                                                                : ""));
    name->set_name("Name");
    name->set_alignment(engine::HAlign::Left);
    name->set_flat(true);
    name->set_focus_mode(engine::FocusMode::None);
    name->set_clip_text(true);
    name->add_theme_font_size_override("font_size", 11);
    for (const char* state :
         { "font_color", "font_hover_color", "font_pressed_color", "font_hover_pressed_color" })
        name->add_theme_color_override(state, player ? PLAYER_NAME : MONSTER_NAME);
    // The node can be freed while its row still stands, so the handler keeps a NodeRef and does
    // nothing once it is empty. The press only emits; the highlight is set by the target handlers
    // further down.
    engine::NodeRef<engine::Node> ref(node);
    name->pressed.connect(*this, [ref, player] {
        engine::Node* n = ref.get();
        if (!n) return;
        if (player) {
            events().pvp_player_targeted.emit(n);
            return;
        }
        // As the attack button does, the list never turns the player against a companion.
        if (auto* e = dynamic_cast<Enemy*>(n); e && !e->is_companion) events().enemy_targeted.emit(n);
    });
    auto* bar = inner->add<engine::ProgressBar>();
    bar->set_name("Health");
    bar->set_custom_minimum_size({ 0, 5 });
    bar->set_show_percentage(false);
    if (enemy) {
        bar->set_max(enemy->max_hp);
        bar->set_value(enemy->current_hp);
        update_monster_bar(bar, enemy->current_hp, enemy->max_hp);
    } else if (remote) {
        bar->set_max(remote->max_hp > 0 ? remote->max_hp : 100);
        bar->set_value(remote->current_hp);
        // A new player row is blue whatever the ratio; later refreshes colour it by the ratio.
        apply_bar_style(bar, { 0.2f, 0.45f, 0.85f });
    }
    bar_out = bar;
    return row;
}

template <class T>
void SidePanel::refresh_rows(std::unordered_map<const engine::Node*, BattleRow>& rows, const char* group,
                             engine::NodeRef<engine::Node>& selected, bool player) {
    // Stale rows go first: nodes that were freed or left the view. The order matters because the
    // map is keyed by address, and emplace in the second pass would not replace an old entry left
    // under the address of a new node.
    for (auto it = rows.begin(); it != rows.end();) {
        engine::Node* n = it->second.node.get();
        if (n && on_screen(n)) {
            ++it;
            continue;
        }
        if (engine::Control* row = it->second.row.get()) row->queue_free();
        // This drops only the panel's own note of the target; no event is sent, so leaving the
        // view does not untarget anything here. If the node comes back, its new row starts without
        // the highlight.
        if (n && selected.get() == n) selected.reset();
        it = rows.erase(it);
    }
    for (engine::Node* n : tree()->nodes_in_group(group)) {
        auto* t = dynamic_cast<T*>(n);
        if (!t || n->is_queued_for_deletion() || !on_screen(n)) continue;
        // A node that already has a row gets only its bar updated; name and picture stay as they
        // were when the row was made.
        if (auto it = rows.find(n); it != rows.end() && it->second.node.get() == n) {
            if (engine::ProgressBar* bar = it->second.bar.get()) {
                if (player)
                    update_player_bar(bar, t->current_hp, t->max_hp);
                else
                    update_monster_bar(bar, t->current_hp, t->max_hp);
            }
            continue;
        }
        engine::ProgressBar* bar = nullptr;
        engine::Control* row = make_battle_row(n, player, bar);
        rows.emplace(n, BattleRow { n, row, bar });
    }
}

// Monsters and players have separate maps but share one box. New rows are appended at its end and
// nothing sorts them, so the order is that of arrival in view.
void SidePanel::_refresh_battle_list() {
    if (!is_inside_tree() || !_battle_box) return;
    refresh_rows<Enemy>(_battle_items, "enemies", _selected_enemy, false);
    refresh_rows<RemotePlayer>(_battle_player_items, "remote_players", _selected_pvp_player, true);
}

// A null enemy clears the selection. The old row is whitened before the new one is tinted, so
// choosing the same target twice leaves it highlighted. A target without a row is remembered, but
// nothing is tinted.
void SidePanel::_on_target_changed(engine::Node* enemy) {
    if (engine::Node* old = _selected_enemy.get())
        if (engine::Control* row = row_of(_battle_items, old)) row->set_modulate(Color::white());
    _selected_enemy = enemy;
    if (engine::Control* row = row_of(_battle_items, enemy)) row->set_modulate(ENEMY_HIGHLIGHT);
}

// Works as _on_target_changed does, on the player rows. The two selections are independent:
// choosing a player does not clear the highlighted monster, nor the other way round.
void SidePanel::_on_pvp_target_changed(engine::Node* player) {
    if (engine::Node* old = _selected_pvp_player.get())
        if (engine::Control* row = row_of(_battle_player_items, old)) row->set_modulate(Color::white());
    _selected_pvp_player = player;
    if (engine::Control* row = row_of(_battle_player_items, player)) row->set_modulate(PVP_HIGHLIGHT);
}

} // namespace vandor
