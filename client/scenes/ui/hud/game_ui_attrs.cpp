// The interface layer's record of the character's attributes, kept from the event bus whether
// the attributes window is open or not, and the level-up banners.
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/windows/attrs_window.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/label.hpp"

#include <fmt/printf.h>

namespace vandor {

using engine::Color;

// Bus handlers copy what the server-side events report into one record, _attrs, so that windows
// opened later find the current numbers there. Where events have not filled it, a second path
// copies the same fields straight from the local player's node. A level gain does more than store
// a number: it refreshes an open attributes window and puts a fading banner on screen. Banners are
// tracked in _banners through node references, oldest first, because each one frees itself when
// its animation ends.
void GameUI::connect_attrs() {
    Events& ev = events();
    ev.player_xp_changed.connect(*this, [this](int64_t xp, int64_t next) {
        _attrs.xp = xp;
        _attrs.xp_max = next;
    });
    ev.player_gold_changed.connect(*this, [this](int64_t gold) { _attrs.gold = gold; });
    ev.player_level_up.connect(*this, [this](int level) { _on_attrs_level_up(level); });
    ev.player_class_changed.connect(
        *this, [this](const std::string& key, int level) { _on_class_changed(key, level); });
    ev.player_skills_changed.connect(*this, [this](int weapon, int shielding, int magic, int distance) {
        _attrs.weapon = weapon;
        _attrs.shielding = shielding;
        _attrs.magic = magic;
        _attrs.distance = distance;
    });
}

// The class key is kept apart from the record as well: chat checks typed spells against
// _current_class, and the spell book opens with it.
void GameUI::_on_class_changed(const std::string& class_key, int level) {
    _current_class = class_key;
    _attrs.level = level;
    _attrs.take_class(class_key, false);
}

// Without a local player the record keeps what the events last wrote. An empty class is copied
// into class_key but not passed to take_class, and _current_class is left alone here.
void GameUI::_sync_attrs_from_player() {
    Player* p = local_player(*this);
    if (!p) return;
    _attrs.level = p->player_level;
    _attrs.xp = p->player_xp;
    _attrs.xp_max = p->xp_to_next_level();
    _attrs.gold = p->player_gold;
    _attrs.weapon = p->weapon_skill;
    _attrs.distance = p->distance_skill;
    _attrs.shielding = p->shielding_skill;
    _attrs.magic = p->magic_skill;
    _attrs.class_key = p->player_class;
    if (!p->player_class.empty()) _attrs.take_class(p->player_class, true);
}

void GameUI::_refresh_attrs_equip_live() {
    if (auto* w = dynamic_cast<AttrsWindow*>(live_child(AttrsWindow::NODE_NAME)))
        w->_refresh_attrs_equip_live();
}

// The level is stored before the refresh, so a refresh that reads the record finds the new value.
void GameUI::_on_attrs_level_up(int level) {
    _attrs.level = level;
    _refresh_attrs_equip_live();
    _show_level_up_message(level);
}

// The pointers are borrowed and last only as long as the nodes do. Dead entries are skipped here
// but stay in the list until the next banner is made.
std::vector<engine::Label*> GameUI::level_up_banners() const {
    std::vector<engine::Label*> out;
    for (const auto& b : _banners)
        if (engine::Label* l = b.get(); l && !l->is_queued_for_deletion()) out.push_back(l);
    return out;
}

void GameUI::_show_level_up_message(int level) {
    // Dead references must go first, because the loop below dereferences the front entry without a
    // check.
    std::erase_if(_banners, [](const engine::NodeRef<engine::Label>& b) {
        return !b.get() || b.get()->is_queued_for_deletion();
    });
    // A gain of thousands of levels builds no thousands of labels: the oldest goes first.
    while (_banners.size() >= MAX_LEVEL_UP_BANNERS) {
        // Freeing is deferred, so the entry is also erased by hand; otherwise the size would not
        // drop and the loop would not end.
        _banners.front()->queue_free();
        _banners.erase(_banners.begin());
    }
    auto* label = add<engine::Label>(fmt::sprintf("Level Up!\nNível %d", level));
    label->set_name("LevelUpBanner");
    label->set_mouse_filter(engine::MouseFilter::Ignore);
    label->set_horizontal_alignment(engine::HAlign::Center);
    label->set_vertical_alignment(engine::VAlign::Center);
    label->add_theme_font_size_override("font_size", 36);
    label->add_theme_color_override("font_color", Color { 1, 1, 1 });
    label->add_theme_color_override("font_shadow_color", Color { 0, 0, 0, 0.8f });
    label->add_theme_constant_override("shadow_offset_x", 2);
    label->add_theme_constant_override("shadow_offset_y", 2);
    // Centred, growing equally from the centre.
    label->set_anchors_and_offsets_preset(engine::LayoutPreset::Center, 0);
    // Measured after the font size is set, since the size depends on it. A 200 by 80 text gets
    // offsets -100, 100, -40 and 40 around the centre.
    const engine::Vec2 size = label->get_minimum_size();
    label->set_offset(engine::Side::Left, -size.x * 0.5f);
    label->set_offset(engine::Side::Right, size.x * 0.5f);
    label->set_offset(engine::Side::Top, -size.y * 0.5f);
    label->set_offset(engine::Side::Bottom, size.y * 0.5f);
    _banners.emplace_back(label);

    // Each step is computed from these starting offsets, so rounding does not add up. With -40 and
    // 40 the label ends at -100 and -20, 60 higher and equally tall.
    const float top = label->offset(engine::Side::Top), bottom = label->offset(engine::Side::Bottom);
    engine::Tween& tw = label->create_tween();
    // Rise and fade overlap: the rise takes 2 seconds, the fade starts at 0.8 and ends at 2.8.
    tw.set_parallel(true);
    tw.tween_method<float>(
        [label, top, bottom](const float& dy) {
            label->set_offset(engine::Side::Top, top - dy);
            label->set_offset(engine::Side::Bottom, bottom - dy);
        },
        0.0f, 60.0f, 2.0);
    tw.tween_property<float>([label] { return label->modulate().a; },
                             [label](const float& a) {
                                 label->set_modulate(Color { 1, 1, 1, a });
                             },
                             0.0f, 2.0)
        .set_delay(0.8);
    // Back to sequential, so the label is freed after both animations and not at their start.
    tw.set_parallel(false);
    tw.tween_callback([label] { label->queue_free(); });
}

} // namespace vandor
