#include "client/inspector.hpp"

namespace vandor {

// The desktop has no page to expose the tree to.
void expose_to_page(engine::SceneTree&) {}

} // namespace vandor
