/*
 * Titles and names the window, and makes a close request free it rather than hide it.
 */
#include "client/scenes/ui/spell_book_window.hpp"

namespace vandor {

SpellBookWindow::SpellBookWindow()
    : Window("Magias da Classe") {
    set_name(NODE_NAME);
    set_hide_on_close(false);
    close_requested.connect(*this, [this] { queue_free(); });
}

void SpellBookWindow::setup(const std::string&) {}

} // namespace vandor
