#pragma once
// What the page's test sees of the interface: the visible controls with their names, texts and
// places in the page. Only in the web build and only with --inspect; a desktop test reaches the
// tree in its own process instead. The page asks window.vandorInspect({name, text}) and gets a
// list of {name, type, text, x, y, w, h} in the canvas's CSS pixels; window.vandorScene() tells
// the screen shown and the character selected ({scene, selected_char_id}).

namespace engine {
class SceneTree;
}

namespace vandor {

void expose_to_page(engine::SceneTree& tree);

} // namespace vandor
