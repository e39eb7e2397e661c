/*
 * Fills a window with one row per spell of a class, coloured by whether the given level reaches
 * the level the spell needs. The constructor prepares the window and its closing; setup() looks up
 * the class, builds the header and the scrolling list, and shows the window as its last step. Call
 * setup() once per window, since it adds a whole new set of nodes each time.
 */
#include "client/scenes/ui/windows/spell_book_window.hpp"

#include "client/scenes/kit/screen_kit.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/separator.hpp"
#include "engine/ui/style_box.hpp"

#include <fmt/printf.h>
#include <optional>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;

SpellBookWindow::SpellBookWindow()
    : Window("Grimório") {
    set_name(NODE_NAME);
    set_hide_on_close(false);
    set_resizable(false);
    close_requested.connect(*this, [this] { queue_free(); });
}

void SpellBookWindow::setup(const std::string& class_key, int64_t level) {
    const ClassConfig& cls = game_data().class_config(class_key);
    auto* margin = add<engine::MarginContainer>();
    margin->set_margin_all(12);
    auto* col = margin->add<engine::VBoxContainer>();
    col->set_separation(8);
    // A class without a colour of its own gets the gold fallback.
    auto* header = screen_kit::add_label(*col, fmt::sprintf("%s — Nível %d", cls.display_name(), level), 18,
                                         cls.color.value_or(Color { 1.0f, 0.85f, 0.3f }));
    header->set_name("BookHeader");
    header->set_horizontal_alignment(engine::HAlign::Center);
    col->add<engine::HSeparator>();
    auto* scroll = col->add<engine::ScrollContainer>();
    scroll->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    scroll->set_v_size_flags(engine::SizeFlags::EXPAND_FILL);
    auto* list = scroll->add<engine::VBoxContainer>();
    list->set_name("SpellList");
    list->set_separation(6);
    list->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);

    for (const std::string& key : cls.spells) {
        // A spell without an entry in spell_levels counts as needing level 1. The loop does not
        // stop at a match, so with duplicate entries the last one counts.
        int64_t needed = 1;
        for (const auto& [k, lv] : cls.spell_levels)
            if (k == key) needed = lv;
        // The needed level itself is enough: for a spell that needs 5, level 5 opens it and level
        // 4 leaves it locked. This flag picks the row's colours and its second line.
        const bool open = level >= needed;
        const Record& s = game_data().spell(key);
        auto* row = list->add<engine::PanelContainer>();
        row->set_name("SpellRow");
        auto style =
            engine::make_flat_style(open ? Color { 0.12f, 0.14f, 0.2f } : Color { 0.08f, 0.08f, 0.1f }, 4, 1,
                                    open ? Color { 0.35f, 0.4f, 0.55f } : Color { 0.2f, 0.2f, 0.25f }, 0);
        style->set_content_margins(8, 4, 8, 4);
        row->add_theme_stylebox_override("panel", style);
        auto* lines = row->add<engine::VBoxContainer>();
        lines->set_separation(2);
        auto* first = lines->add<engine::HBoxContainer>();
        auto* lv = screen_kit::add_label(*first, fmt::sprintf("Nv%d", needed), 11,
                                         open ? Color { 0.4f, 0.85f, 0.4f } : Color { 0.65f, 0.25f, 0.25f });
        lv->set_name("NeededLevel");
        // The minimum width lines up the spell names whether the text before them is "Nv5" or
        // "Nv12".
        lv->set_custom_minimum_size({ 32, 0 });
        // Falls back to the spell's key when its record has no name. An open spell passes no
        // colour and leaves the choice to add_label().
        auto* name =
            screen_kit::add_label(*first, rec::s(s, "name", key), 14,
                                  open ? std::nullopt : std::optional<Color>(Color { 0.45f, 0.45f, 0.5f }));
        name->set_name("SpellName");
        name->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
        screen_kit::add_label(*first, fmt::sprintf("%d mp", rec::i(s, "mana_cost", 0)), 12,
                              open ? Color { 0.3f, 0.5f, 1.0f } : Color { 0.25f, 0.3f, 0.45f });
        screen_kit::add_label(*first, fmt::sprintf("  %.1fs", rec::f(s, "cooldown", 0.0)), 12,
                              open ? Color { 0.55f, 0.55f, 0.55f } : Color { 0.3f, 0.3f, 0.35f });
        // A locked spell shows its unlock level in place of the description, while its mana cost
        // and cooldown stay visible in dimmer colours.
        auto* second = screen_kit::add_label(
            *lines, open ? rec::s(s, "description", "") : fmt::sprintf("Desbloqueada no nível %d", needed),
            11, open ? Color { 0.7f, 0.7f, 0.7f } : Color { 0.5f, 0.3f, 0.3f });
        second->set_name("SpellText");
        second->set_autowrap(true);
    }
    popup_centered({ WIDTH, HEIGHT });
}

} // namespace vandor
