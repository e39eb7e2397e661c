#include "client/scenes/world/entities/npc.hpp"

#include "client/scenes/world/entities/nameplate.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/style_box.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace {

// The greeting over an NPC's head: a white rounded box with dark text on one line, drawn at half
// size so the text stays sharp at the camera's zoom.
class SpeechBubble : public engine::Node2D {
public:
    static constexpr float SCALE = 0.5f;

    explicit SpeechBubble(const std::string& text)
        : Node2D("SpeechBubble") {
        set_scale({ SCALE, SCALE });
        set_z_index(10);
        _box.bg_color = { 1, 1, 1, 0.88f };
        _box.set_corner_radius_all(6);
        _label = add<engine::Label2D>("Text");
        _label->set_text(text);
        _label->set_font_size(12);
        _label->set_color({ 0.1f, 0.1f, 0.1f });
        _label->set_h_align(engine::HAlign::Left);
        _label->set_v_align(engine::VAlign::Top);
        _label->set_position({ 6, 3 });
        _size = _label->text_size() + engine::Vec2 { 12, 6 };
    }
    // Size in the NPC's pixels.
    engine::Vec2 world_size() const { return _size * SCALE; }
    void draw(engine::Canvas& canvas) override { _box.draw(canvas, { {}, _size }); }
    std::optional<engine::Rect2> local_bounds() const override { return engine::Rect2 { {}, _size }; }

private:
    engine::StyleBoxFlat _box;
    engine::Label2D* _label { nullptr };
    engine::Vec2 _size;
};

} // namespace

NPC::NPC()
    : Interactable("NPC") {}

engine::Color NPC::type_color(std::string_view t) {
    if (t == "merchant" || t == "shopkeeper") return { 0.3f, 0.55f, 0.95f };
    if (t == "blacksmith") return { 0.85f, 0.5f, 0.15f };
    if (t == "innkeeper") return { 0.7f, 0.3f, 0.8f };
    if (t == "guard") return { 0.55f, 0.62f, 0.65f };
    if (t == "quest_giver") return { 0.95f, 0.8f, 0.1f };
    if (t == "auctioneer") return { 0.95f, 0.7f, 0.25f };
    if (t == "transporter") return { 0.4f, 0.85f, 0.95f };
    if (t == "banqueiro") return { 0.95f, 0.82f, 0.3f };
    return { 0.5f, 0.5f, 0.9f };
}

void NPC::setup(const std::string& ptype, const NpcConfig& cfg, engine::Vec2i gpos) {
    npc_type = ptype;
    npc_cfg = cfg;
    npc_name = cfg.name.value_or(NpcConfig::name_from_type(ptype.empty() ? std::string_view("NPC") : ptype));
    grid_pos = gpos;
    set_position(cell_center(gpos));
    set_z_index(2);
    add_to_group("interactables");
    if (is_inside_tree()) start_task(_build_visual());
    if (!npc_cfg.quests.empty()) {
        events().quest_started.connect(*this, [this](const Record&) { _refresh_quest_marker(); });
        events().quest_cancelled.connect(*this, [this](const std::string&) { _refresh_quest_marker(); });
        events().quest_completed.connect(*this, [this](const Record&) { _refresh_quest_marker(); });
    }
}

engine::Task NPC::_build_visual() {
    co_await engine::next_frame();
    const engine::Color col = type_color(npc_type);
    const float zoom = label_zoom(*this);
    const float s = 1.0f / zoom;
    const std::string path =
        !npc_cfg.sprite.empty() ? npc_cfg.sprite : "res://assets/npcs/" + npc_type + ".png";
    if (engine::TextureRef tex =
            npc_type.empty() && npc_cfg.sprite.empty() ? nullptr : engine::load_texture(path);
        tex && tex->height() > 0) {
        // 1.306 tiles high at scale 1; a larger NPC grows upwards from the same foot line.
        constexpr float HEIGHT = 16.0f * 1.306f;
        const float scale = float(npc_cfg.scale);
        const float k = HEIGHT / float(tex->height()) * scale;
        const float e = HEIGHT * (scale - 1.0f) * 0.5f;
        auto* sprite = add<engine::Sprite2D>("Sprite");
        sprite->set_texture(std::move(tex));
        sprite->set_scale({ k, k });
        sprite->set_position({ 0, -1.6f - e + float(npc_cfg.offset_y) });
    } else {
        auto* square = add<engine::ColorRect2D>("Square");
        square->set_size({ TILE_SIZE - 2.0f, TILE_SIZE - 2.0f });
        square->set_position({ -(TILE_SIZE - 2.0f) / 2, -(TILE_SIZE - 2.0f) / 2 });
        square->set_color(col);
    }
    // The name, centred, its lower edge 10 px above the tile's centre.
    _nameplate = add<engine::Label2D>("NameLabel");
    _nameplate->set_text(npc_name);
    _nameplate->set_font_size(int(5.5f * zoom));
    _nameplate->set_color(col);
    _nameplate->set_outline_size(std::max(int(zoom), 2));
    _nameplate->set_outline_color({ 0, 0, 0, 0.85f });
    _nameplate->set_h_align(engine::HAlign::Center);
    _nameplate->set_v_align(engine::VAlign::Bottom);
    _nameplate->set_scale({ s, s });
    _nameplate->set_z_index(5);
    _nameplate->set_position({ 0, -10.0f });
    if (!npc_cfg.quests.empty()) _build_quest_marker(zoom);
}

bool NPC::has_active_quest() const {
    for (const QuestConfig& q : npc_cfg.quests)
        if (!q.id.empty() && events().active_quests.is_object() && events().active_quests.contains(q.id))
            return true;
    return false;
}

void NPC::_build_quest_marker(float zoom) {
    const float s = 1.0f / zoom;
    _quest_marker = add<engine::Label2D>("QuestMarker");
    _quest_marker->set_font_size(int(9.0f * zoom));
    _quest_marker->set_outline_size(std::max(int(zoom), 2));
    _quest_marker->set_outline_color({ 0, 0, 0, 0.85f });
    _quest_marker->set_h_align(engine::HAlign::Center);
    _quest_marker->set_v_align(engine::VAlign::Bottom);
    _quest_marker->set_scale({ s, s });
    _quest_marker->set_z_index(10);
    _refresh_quest_marker();
    // Resting with its lower edge on the name's upper edge, bobbing 2 screen pixels up and down.
    const float name_h = _nameplate ? _nameplate->text_size().y * s : 0.0f;
    const float base_y = -10.0f - name_h;
    _quest_marker->set_position({ 0, base_y });
    if (!is_inside_tree()) return;
    engine::Label2D* m = _quest_marker;
    auto set_y = [m](const float& y) { m->set_position({ 0, y }); };
    auto& tw = create_tween();
    tw.set_loops(0);
    tw.tween_method<float>(set_y, base_y, base_y - 2.0f * s, MARKER_BOB_TIME)
        .set_trans(engine::Trans::Sine)
        .set_ease(engine::Ease::InOut);
    tw.tween_method<float>(set_y, base_y - 2.0f * s, base_y, MARKER_BOB_TIME)
        .set_trans(engine::Trans::Sine)
        .set_ease(engine::Ease::InOut);
}

void NPC::_refresh_quest_marker() {
    if (!_quest_marker) return;
    const bool active = has_active_quest();
    _quest_marker->set_text(active ? "?" : "!");
    _quest_marker->set_color(active ? QUEST_ACTIVE : QUEST_OFFERED);
}

void NPC::interact(Player* player) {
    const std::string greeting = npc_cfg.greeting.value_or(DEFAULT_GREETING);
    battle_log(fmt::sprintf("[%s] %s", npc_name, greeting));
    _show_speech_bubble(greeting);
    _open_service();
    if (npc_type == "innkeeper") _rest_at_inn(player);
}

void NPC::_open_service() {
    // The whole record goes to the window that opens for it.
    const Record& record = game_data().npc(npc_type);
    switch (npc_cfg.service()) {
    case NpcService::Market:
        events().market_opened.emit(record);
        break;
    case NpcService::Transport:
        events().transport_opened.emit(record);
        break;
    case NpcService::Bank:
        events().bank_opened.emit(record);
        break;
    case NpcService::Shop:
        events().shop_opened.emit(record, npc_type);
        break;
    case NpcService::Quests:
        events().quest_offered.emit(engine::rec::list(record, "quests"), npc_name);
        break;
    case NpcService::None:
        break;
    }
}

void NPC::_rest_at_inn(Player* player) {
    if (!player) return;
    if (player->player_gold < REST_PRICE) {
        battle_log(fmt::sprintf("[%s] Uma noite custa %dg. Volte quando tiver gold!", npc_name, REST_PRICE));
        return;
    }
    // Decided here; the gold reaches the server with the next character save.
    player->player_gold -= REST_PRICE;
    player->player_hp = player->player_max_hp;
    player->player_mp = player->player_max_mp;
    events().player_health_changed.emit(player->player_hp, player->player_max_hp);
    events().player_mana_changed.emit(player->player_mp, player->player_max_mp);
    events().player_gold_changed.emit(player->player_gold);
    player->_sync_hp_to_server();
    battle_log(fmt::sprintf("Descansou e recuperou HP/MP. -%dg", REST_PRICE));
}

engine::Node2D* NPC::speech_bubble() const { return _bubble.get(); }

void NPC::_show_speech_bubble(const std::string& text) {
    if (engine::Node2D* old = _bubble.get()) {
        std::unique_ptr<engine::Node> gone = remove_child(old);
    }
    auto* bubble = static_cast<SpeechBubble*>(add_child(std::make_unique<SpeechBubble>(text)));
    _bubble.reset(bubble);
    const engine::Vec2 size = bubble->world_size();
    // Above the name when it is shown, else a little above the head.
    const float top = _nameplate ? _nameplate->position().y -
                                       _nameplate->text_size().y * _nameplate->scale().y - size.y - 2.0f
                                 : -size.y - 12.0f;
    bubble->set_position({ -size.x * 0.5f, top });
    if (!bubble->is_inside_tree()) return;
    auto& tw = bubble->create_tween();
    tw.tween_interval(BUBBLE_TIME);
    tw.tween_method<float>(
        [bubble](const float& a) {
            bubble->set_modulate({ 1, 1, 1, a });
        },
        1.0f, 0.0f, BUBBLE_FADE);
    tw.tween_callback([bubble] { bubble->queue_free(); });
}

} // namespace vandor
