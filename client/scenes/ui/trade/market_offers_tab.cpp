// The market's offers tab: the player's own active listings, filtered by category on the client,
// each with its cancel button.
#include "client/net/trade_messages.hpp"
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using namespace engine;

// Builds the page once: title and refresh button, category bar, then the scrolled list that
// _render_my_listings fills. The refresh button only sends a request; the rows change when the
// listings are next rendered.
void MarketUI::build_offers_tab(VBoxContainer& page) {
    auto* bar = page.add<HBoxContainer>();
    auto* title = bar->add<Label>("Suas ofertas ativas");
    title->add_theme_color_override("font_color", GOLD_BRIGHT);
    title->add_theme_font_size_override("font_size", 15);
    title->set_h_size_flags(SizeFlags::EXPAND_FILL);
    auto* refresh = bar->add<Button>("🔄  Atualizar");
    style_button(*refresh, Look::Secondary);
    refresh->pressed.connect(*this, [this] { _request_my_listings(); });
    category_bar(page, 36, 30, _my_cat_buttons, [this](const std::string& key) { set_my_category(key); });
    auto* scroll = page.add<ScrollContainer>();
    scroll->set_v_size_flags(SizeFlags::EXPAND_FILL);
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    _offers_list = scroll->add<VBoxContainer>();
    _offers_list->set_name("OffersList");
    _offers_list->set_h_size_flags(SizeFlags::EXPAND_FILL);
    _offers_list->set_separation(4);
    // Comes last because rendering needs _offers_list; with no listings held it shows the empty
    // state.
    _render_my_listings();
}

// Changes the filter over the listings already held, so nothing is sent. The key is stored first
// because the rendering reads _my_category.
void MarketUI::set_my_category(const std::string& key) {
    _my_category = key;
    highlight_categories(_my_cat_buttons, key);
    _render_my_listings();
}

void MarketUI::_request_my_listings() { net().send(msg::market_my_listings()); }

// Rebuilds the list from _my_listings and tells two empty cases apart: no listings at all, or
// listings of which none passes the category.
void MarketUI::_render_my_listings() {
    if (!_offers_list) return;
    clear(*_offers_list);
    if (_my_listings.empty()) {
        _offers_list->add_child(_empty_state("Você não tem ofertas ativas."));
        return;
    }
    int shown = 0;
    for (const Record& listing : _my_listings) {
        if (!listing.is_object() || !_item_matches_category(rec::s(listing, "item_name"), _my_category))
            continue;
        // The cast holds because _make_listing_row builds a PanelContainer. shown counts the rows
        // kept, not the entries read, so the stripes still alternate when some are filtered out.
        auto* row =
            static_cast<PanelContainer*>(_offers_list->add_child(_make_listing_row(listing, false, shown++)));
        // The row's first child is its HBoxContainer; the cancel button joins it at the right end.
        auto* h = dynamic_cast<HBoxContainer*>(row->child(0));
        if (!h) continue;
        auto* cancel = h->add<Button>("  Cancelar");
        cancel->set_custom_minimum_size({ 100, 32 });
        cancel->set_v_size_flags(SizeFlags::SHRINK_CENTER);
        cancel->set_icon(ItemActions::load_tex("res://assets/UI/icons/icon_close_x.png"));
        cancel->add_theme_constant_override("icon_max_width", CANCEL_ICON_MAX_WIDTH);
        style_button(*cancel, Look::Danger);
        // The id is copied into the handler, which may run after _my_listings has been replaced.
        const int64_t id = rec::i(listing, "id", 0);
        cancel->pressed.connect(*this, [this, id] { _cancel_listing(id); });
    }
    if (shown == 0)
        _offers_list->add_child(
            _empty_state(fmt::sprintf("Sem ofertas suas em %s.", category_label(_my_category))));
}

// Sends the cancellation under a new request id; the row stays until the list is rendered again.
void MarketUI::_cancel_listing(int64_t listing_id) {
    net().send(msg::market_cancel(_new_request_id(), listing_id));
}

} // namespace vandor
