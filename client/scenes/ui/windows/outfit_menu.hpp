#pragma once
// OutfitMenu: a small fixed-size window about the local character, opened from the character's
// own context menu in one of three forms: the examine card (name, level, class and the four skill
// counters), the skin-colour chooser (the character's sprite changes colour live; "↩" makes it
// white again) and the name editor (up to 20 characters, trimmed; an empty name changes nothing).
// Nothing is sent to the server or stored. "Fechar", "Salvar", Escape or the title bar's close
// button free it; several may be open at once. The creator adds it to the root of the tree, so it
// draws on a layer of its own above the world; a window whose character is gone (a map load
// builds the character anew) closes.

#include "engine/core/node.hpp"
#include "engine/render/canvas_layer.hpp"

#include <string>

namespace engine {
class ColorPickerButton;
class LineEdit;
class VBoxContainer;
class Window;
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
    engine::ColorPickerButton* skin_picker() const { return _skin_picker; }

protected:
    void input(engine::InputEvent& event) override;
    void process(double delta) override;

private:
    // The name editor's "Salvar" (also Enter in its field).
    void _apply_name();
    // The skin chooser's "↩": white, applied at once.
    void _reset_skin();
    engine::VBoxContainer* open_window(const std::string& title, engine::Vec2 size, Player* player);
    void _build_examine_ui(engine::VBoxContainer& box);
    void _build_skin_ui(engine::VBoxContainer& box);
    void _build_name_ui(engine::VBoxContainer& box);
    void set_skin(engine::Color c);
    void close();

    engine::Window* _window { nullptr };
    engine::LineEdit* _name_field { nullptr };
    engine::ColorPickerButton* _skin_picker { nullptr };
    engine::NodeRef<Player> _player;
    bool _opened { false };
};

} // namespace vandor
