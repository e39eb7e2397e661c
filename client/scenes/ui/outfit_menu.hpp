#pragma once
// OutfitMenu: the local character's own window, opened from its context menu in one of three
// views: examine (name, class, level and the four skills), skin (the tint of the character's
// sprite, white on reset) and rename (up to 20 characters, trimmed, not empty: the name and the
// nameplate's label change). Its close button or Escape frees it. It draws on a layer of its own
// above the world, since the creator adds it to the root of the tree.

#include "engine/render/canvas_layer.hpp"

namespace engine {
class Window;
class LineEdit;
} // namespace engine

namespace vandor {

class Player;

class OutfitMenu : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 20;
    static constexpr int MAX_NAME_CHARS = 20;

    OutfitMenu();

    void open_examine(Player* player);
    void open_skin(Player* player);
    void open_name(Player* player);

    engine::Window* window() const { return _window; }
    engine::LineEdit* name_field() const { return _name_field; }
    // The rename view's confirmation (its button and Enter in the field).
    void _apply_name();

private:
    engine::Window* open_window(const std::string& title, Player* player);
    void close();

    engine::Window* _window { nullptr };
    engine::LineEdit* _name_field { nullptr };
    engine::NodeRef<Player> _player;
};

} // namespace vandor
