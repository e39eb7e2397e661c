#pragma once
// GroundItem: one item lying on a tile, under Entities/GroundItems and in the group
// "ground_items"; several on one tile make a pile. The world places them for the server's ground
// items, for dropped items and for a fixed map's item spawns, and frees them; an item never
// removes itself. It shows the item's icon over a shadow and its name in the colour of its type,
// bobbing gently; on a pile only the item on top shows its name. A tap or a left click picks it up (walking
// there first when the player is too far); a long press (400 ms) or a right click opens the pile inspector
// for its tile. A touch that leaves the tile before the long press is up cancels it.
//
// Pictures of items arriving together are built five per frame, over at most 11 frames.

#include "client/scenes/world/entities/interactable.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/record.hpp"
#include "engine/core/task.hpp"

#include <cstdint>

namespace engine {
class Sprite2D;
class Label2D;
} // namespace engine

namespace vandor {

class GroundItem : public Interactable {
public:
    static constexpr int TILE_SIZE = vandor::TILE_SIZE;
    static constexpr float TARGET_WORLD_SIZE = 11.0f; // pixels of the icon's longer side
    static constexpr int BATCH_SIZE = 5;
    static constexpr int64_t LONG_PRESS_MS = 400;

    GroundItem();

    void setup(const engine::Record& data, engine::Vec2 spawn_pos);
    // Asks the player to pick up (the nearest item within a tile of it, normally this one).
    void interact(Player* player) override;

    engine::Vec2i grid_pos() const;
    // The label's colour for an item type.
    static engine::Color _type_color(std::string_view type);
    // Ground items set up so far in this run (the stagger of the picture builds counts them).
    static int spawn_counter() { return _spawn_counter; }

    engine::Record item_data = engine::Record::object();
    int64_t db_id { 0 };
    bool picture_built() const { return _built; }

protected:
    void enter_tree() override;
    void exit_tree() override;
    void process(double delta) override;
    void input(engine::InputEvent& event) override;

private:
    friend struct GroundItemProbe;

    engine::Task _build_visual(int wait_frames);
    void _handle_tap_pickup();
    void _open_pile_inspector(engine::Vec2 screen_pos);
    bool on_my_tile(engine::Vec2 world) const;
    // Shows the name of the item on top of the pile at a tile only; `leaving` is on its way out.
    static void label_top_of_pile(const engine::Node* parent, engine::Vec2i tile, const GroundItem* leaving);

    static int _spawn_counter;
    engine::Sprite2D* _icon { nullptr };
    engine::Sprite2D* _shadow { nullptr };
    engine::Label2D* _lbl { nullptr };
    double _bob_t { 0.0 };
    int64_t _press_start_ms { 0 };
    bool _press_active { false };
    engine::Vec2 _press_screen_pos;
    int _press_finger { 0 };
    bool _built { false };
};

} // namespace vandor
