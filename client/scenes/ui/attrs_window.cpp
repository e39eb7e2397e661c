/*
 * Sets up a titled window that frees itself on close instead of hiding.
 */
#include "client/scenes/ui/attrs_window.hpp"

namespace vandor {

AttrsWindow::AttrsWindow()
    : Window("Atributos") {
    set_name(NODE_NAME);
    set_hide_on_close(false);
    close_requested.connect(*this, [this] { queue_free(); });
}

} // namespace vandor
