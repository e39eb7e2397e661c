/*
 * Builds the party header and member cards and keeps them in step with the event bus. enter_tree
 * connects the signals and replays the party state already stored there. A party update goes
 * through _on_party_updated, which drops and makes cards and hands each carded member to
 * full_update, which ends in stats_update. The lighter stats signal goes straight to stats_update,
 * so it neither adds nor removes a card. _cards finds a card by member id, while the order on
 * screen is the child order of _card_list.
 */
#include "client/scenes/ui/panels/party_panel.hpp"

#include "client/net/party_messages.hpp"
#include "client/scenes/kit/compact_button.hpp"
#include "client/scenes/kit/outside_text.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/style_box.hpp"

#include <cctype>
#include <climits>
#include <fmt/printf.h>
#include <set>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;

namespace {

constexpr Color OWN_BORDER { 0.9f, 0.85f, 0.4f };
constexpr Color OTHER_BORDER { 0.45f, 0.45f, 0.6f, 0.9f };
constexpr Color OFFLINE_TINT { 0.5f, 0.5f, 0.5f, 0.6f };
constexpr Color OTHER_FLOOR_TINT { 0.75f, 0.75f, 0.9f, 0.85f };

// A record without an id gives 0, and the update code takes ids of 0 or less as no member.
int member_id(const engine::Record& m) { return rec::whole(rec::i(m, "id", 0)); }

engine::Label* label(engine::Node& parent, const std::string& text, int size, Color color) {
    auto* l = parent.add<engine::Label>(text);
    l->add_theme_font_size_override("font_size", size);
    l->add_theme_color_override("font_color", color);
    return l;
}

// The bar starts full at 1 of 1; stats_update later sets the real range. The text label is a child
// of the bar, stretched over it, and ignores the mouse so that it doesn't catch input meant for
// what lies beneath. It is handed back through the text reference, as the return value is the bar.
engine::ProgressBar* card_bar(engine::Node& parent, float height, Color fill, Color bg, int text_size,
                              engine::NodeRef<engine::Label>& text) {
    auto* bar = parent.add<engine::ProgressBar>();
    bar->set_custom_minimum_size({ PartyPanel::CARD_W - 14, height });
    bar->set_show_percentage(false);
    bar->set_max(1);
    bar->set_value(1);
    bar->add_theme_stylebox_override("fill", engine::make_flat_style(fill, 2, 0, Color::transparent(), 0));
    bar->add_theme_stylebox_override("background",
                                     engine::make_flat_style(bg, 0, 0, Color::transparent(), 0));
    auto* t = label(*bar, "", text_size, Color::white());
    t->set_full_rect();
    t->set_horizontal_alignment(engine::HAlign::Center);
    t->set_vertical_alignment(engine::VAlign::Center);
    t->set_mouse_filter(engine::MouseFilter::Ignore);
    text = t;
    return bar;
}

// Undoes with_level so that a new level can be put on: "Dark Knight Lv 12" gives "Dark Knight".
// Text without the mark comes back whole. The two functions must agree on the exact " Lv "
// spelling, or levels would pile up in the label.
std::string cut_level(const std::string& text) {
    const size_t at = text.find(" Lv ");
    return at == std::string::npos ? text : text.substr(0, at);
}

// Level 0, which is also what a missing level reads as, leaves the base text without a suffix.
std::string with_level(const std::string& base, int level) {
    return level > 0 ? fmt::sprintf("%s Lv %d", base, level) : base;
}

} // namespace

// The header and _card_list are siblings, so hiding the list leaves the header and its buttons in
// view. set_count comes last because it writes to _count_label, which must exist by then.
PartyPanel::PartyPanel() {
    set_name("PartyPanel");
    set_mouse_filter(engine::MouseFilter::Pass);
    set_separation(1);
    set_position({ 68, 48 });

    auto* header = add<engine::PanelContainer>("Header");
    auto hs = engine::make_flat_style({ 0.08f, 0.08f, 0.12f, 0.82f }, 4, 1, { 0.45f, 0.45f, 0.65f, 0.9f }, 0);
    hs->set_content_margins(6, 2, 3, 2);
    header->add_theme_stylebox_override("panel", hs);
    auto* row = header->add<engine::HBoxContainer>();
    row->set_separation(4);
    row->set_custom_minimum_size({ CARD_W, 18 });
    _count_label = label(*row, "", 10, { 0.9f, 0.9f, 0.95f });
    _count_label->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    _count_label->set_vertical_alignment(engine::VAlign::Center);
    auto button = [&](const char* text, int size, engine::Vec2 min, const char* tip) {
        auto* b = row->add<engine::Button>(text);
        b->add_theme_font_size_override("font_size", size);
        b->set_custom_minimum_size(min);
        b->set_tooltip_text(tip);
        b->set_focus_mode(engine::FocusMode::None);
        tighten_button(*b);
        return b;
    };
    _leave_btn = button("Sair", 9, { 34, 16 }, "Sair da party");
    // 9 px, not 10: at 10 to 12 px the engine's text cuts the low line off below the line box.
    _min_btn = button("_", 9, { 18, 16 }, "Minimizar");
    // Nothing changes here: the server's answer (an update or the disbanding) does it.
    _leave_btn->pressed.connect(*this, [] { net().send(msg::party_leave()); });
    _min_btn->pressed.connect(*this, [this] { _toggle_minimized(); });
    _card_list = add<engine::VBoxContainer>();
    _card_list->set_name("Cards");
    _card_list->set_separation(CARD_SPACING);
    set_count(0);
}

// The signals are connected first, then the stored state is replayed, since a panel made in the
// middle of a party has missed the earlier update. The closing lines set visibility and count even
// when there is no state to replay, so that a player without a party sees no panel.
void PartyPanel::enter_tree() {
    VBoxContainer::enter_tree();
    Events& ev = events();
    ev.party_updated.connect(*this, [this](const engine::Record& s) { _on_party_updated(s); });
    ev.party_stats_updated.connect(*this, [this](const engine::Record& m) { _on_stats_updated(m); });
    ev.party_disbanded.connect(*this, [this] { _on_disbanded(); });
    if (ev.party_state.is_object() && !ev.party_state.empty()) _on_party_updated(ev.party_state);
    const size_t n = rec::list(ev.party_state, "members").size();
    set_visible(n > 0);
    set_count(n);
}

// Mirrors enter_tree: each signal connected there is disconnected here, so that entering the tree
// again doesn't leave two handlers for one event.
void PartyPanel::exit_tree() {
    Events& ev = events();
    ev.party_updated.disconnect(*this);
    ev.party_stats_updated.disconnect(*this);
    ev.party_disbanded.disconnect(*this);
    VBoxContainer::exit_tree();
}

// The count is capped at INT_MAX before the cast, as size_t can hold more than int. Three members
// read "Party (3/5)".
void PartyPanel::set_count(size_t n) {
    _count_label->set_text(fmt::sprintf("Party (%d/%d)", int(std::min<size_t>(n, INT_MAX)), MAX_MEMBERS));
}

// The id is looked up until a positive one is found and then kept. Before that, or outside the
// tree, the result is 0 or less and matches no card, because cards are made for positive ids only.
int PartyPanel::our_id() {
    if (_our_id <= 0 && tree()) _our_id = NamedValues(*tree()).own_character_id();
    return _our_id;
}

// An empty result means that no world was found, which stats_update takes as "floor unknown" and
// not as floor 0.
std::optional<int> PartyPanel::local_floor() const {
    // The world that holds this interface layer, else the one the game holds.
    for (engine::Node* n = parent(); n; n = n->parent())
        if (auto* w = dynamic_cast<World*>(n)) return w->_current_world_floor();
    if (engine::Node* game = tree() ? tree()->root().find_child("Game") : nullptr)
        for (const auto& c : game->children())
            if (auto* w = dynamic_cast<World*>(c.get())) return w->_current_world_floor();
    return std::nullopt;
}

// _cards is sorted by id, so the order on screen has to be read from the child list. A panel
// waiting to be freed may still be a child, but its entry has left _cards and it is skipped.
std::vector<int> PartyPanel::card_order() const {
    std::vector<int> out;
    for (const auto& child : _card_list->children())
        for (const auto& [id, card] : _cards)
            if (card.panel.get() == child.get()) out.push_back(id);
    return out;
}

// Works in three passes: collect the valid ids, drop the cards whose id is not among them, then
// make or refresh cards. Cards of members who stay are kept, and so is their place in the list. If
// an id comes twice, the later record wins.
void PartyPanel::_on_party_updated(const engine::Record& state) {
    const engine::Record& members = rec::list(state, "members");
    const int leader = rec::whole(rec::i(state, "leader_id", 0));
    std::set<int> seen;
    // Counts every record looked at, the invalid ones too, so a list of useless entries can't
    // outrun MAX_RECORDS.
    size_t looked = 0;
    for (const engine::Record& m : members) {
        if (++looked > MAX_RECORDS) break;
        if (const int id = member_id(m); id > 0) seen.insert(id);
    }
    // Leavers' cards go first, so that a newcomer in the same update finds a free place.
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        if (engine::PanelContainer* p = it->second.panel.get()) p->queue_free();
        it = _cards.erase(it);
    }
    looked = 0;
    for (const engine::Record& m : members) {
        if (++looked > MAX_RECORDS) break;
        const int id = member_id(m);
        if (id <= 0) continue;
        // With cards 1 to 5 and an update naming 2 to 6, card 1 is already gone, four remain and 6
        // gets the fifth place. Members beyond the limit get no card, though the header still
        // counts them.
        if (!_cards.contains(id) && _cards.size() < size_t(MAX_MEMBERS)) make_card(id);
        if (_cards.contains(id)) full_update(id, m, leader);
    }
    set_visible(!members.empty());
    set_count(members.size());
}

// The caller must have checked that the id has no card: storing over an entry would lose the
// reference to its panel and leave that panel in the list. The texts stay blank until full_update,
// which _on_party_updated calls right after.
void PartyPanel::make_card(int id) {
    Card c;
    auto* panel = _card_list->add<engine::PanelContainer>();
    panel->set_name(fmt::sprintf("Member%d", id));
    panel->set_custom_minimum_size({ CARD_W, CARD_H });
    c.style = engine::make_flat_style({ 0.1f, 0.1f, 0.16f, 0.85f }, 4, 1, OTHER_BORDER, 0);
    c.style->set_content_margins(6, 3, 6, 3);
    panel->add_theme_stylebox_override("panel", c.style);
    auto* box = panel->add<engine::VBoxContainer>();
    box->set_separation(1);
    auto* top = box->add<engine::HBoxContainer>();
    top->set_separation(4);
    c.leader_label = label(*top, "", 10, { 1.0f, 0.85f, 0.2f });
    c.name_label = label(*top, "", 11, Color::white());
    // An empty control that takes the spare width and so pushes the class label to the right edge.
    top->add<engine::Control>()->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    c.class_label = label(*top, "", 9, Color::white());
    c.hp_bar = card_bar(*box, 8, { 0.3f, 0.75f, 0.25f }, { 0.15f, 0.05f, 0.05f, 0.85f }, 8, c.hp_text);
    c.mp_bar = card_bar(*box, 6, { 0.3f, 0.5f, 1.0f }, { 0.05f, 0.1f, 0.2f, 0.85f }, 7, c.mp_text);
    c.panel = panel;
    _cards[id] = std::move(c);
}

void PartyPanel::full_update(int id, const engine::Record& m, int leader_id) {
    // The entry must exist already: operator[] would otherwise insert a blank card whose null
    // style is dereferenced below.
    Card& c = _cards[id];
    if (auto* l = c.leader_label.get()) l->set_text(id == leader_id ? "LIDER" : "");
    if (auto* l = c.name_label.get()) l->set_text(shown_name(rec::s(m, "name", "?")));
    const std::string cls = rec::s(m, "class");
    if (auto* l = c.class_label.get()) {
        l->set_text(with_level(shown_name(title_case(cls)), rec::whole(rec::i(m, "level", 0))));
        l->add_theme_color_override("font_color", class_color(cls));
    }
    const bool own = id == our_id();
    // Each card has its own style object, so the thicker border shows on this card alone.
    c.style->set_border_width_all(own ? 2 : 1);
    c.style->border_color = own ? OWN_BORDER : OTHER_BORDER;
    if (auto* p = c.panel.get()) p->add_theme_stylebox_override("panel", c.style);
    stats_update(c, m);
}

// Members without a card are passed over; they get one with the next party update.
void PartyPanel::_on_stats_updated(const engine::Record& members) {
    if (!members.is_array()) return;
    size_t looked = 0;
    for (const engine::Record& m : members) {
        if (++looked > MAX_RECORDS) break;
        if (auto it = _cards.find(member_id(m)); it != _cards.end()) stats_update(it->second, m);
    }
}

void PartyPanel::stats_update(Card& c, const engine::Record& m) {
    const bool online = rec::b(m, "online", true);
    const int hp = rec::whole(rec::i(m, "hp", 0)), mp = rec::whole(rec::i(m, "mp", 0));
    // A maximum of at least 1 keeps the clamp bounds in order and the division below away from
    // zero.
    const int max_hp = std::max(1, rec::whole(rec::i(m, "max_hp", 1))),
              max_mp = std::max(1, rec::whole(rec::i(m, "max_mp", 1)));
    if (auto* b = c.hp_bar.get()) {
        b->set_max(max_hp);
        b->set_value(std::clamp(hp, 0, max_hp));
        // The comparisons are strict: 24 of 100 is red, 25 is orange, 49 is still orange and 50 is
        // green.
        const double ratio = double(hp) / double(max_hp);
        const Color fill = ratio < 0.25  ? Color { 0.85f, 0.1f, 0.1f }
                           : ratio < 0.5 ? Color { 0.95f, 0.5f, 0.15f }
                                         : Color { 0.3f, 0.75f, 0.25f };
        b->add_theme_stylebox_override("fill", engine::make_flat_style(fill, 2, 0, Color::transparent(), 0));
    }
    if (auto* b = c.mp_bar.get()) {
        b->set_max(max_mp);
        b->set_value(std::clamp(mp, 0, max_mp));
    }
    if (auto* t = c.hp_text.get()) t->set_text(fmt::sprintf("%d/%d", hp, max_hp));
    if (auto* t = c.mp_text.get()) t->set_text(fmt::sprintf("%d/%d", mp, max_mp));
    // Stats records may leave the level out, and then the label stays as it is. They need not
    // carry the class either, so its name is taken back from the label text.
    if (rec::has(m, "level"))
        if (auto* l = c.class_label.get())
            l->set_text(with_level(cut_level(l->text()), rec::whole(rec::i(m, "level", 0))));
    const std::optional<int> here = local_floor();
    // A member whose floor isn't reported counts as being on ours, so a missing field doesn't dim
    // the card.
    const std::optional<int> floor =
        rec::has(m, "floor") ? std::optional<int>(rec::whole(rec::i(m, "floor", 0))) : here;
    Color tint = Color::white();
    // Offline takes precedence over another floor. When our own floor is unknown, no online member
    // is dimmed.
    if (!online)
        tint = OFFLINE_TINT;
    else if (here && floor != here)
        tint = OTHER_FLOOR_TINT;
    if (auto* p = c.panel.get()) p->set_modulate(tint);
}

void PartyPanel::_on_disbanded() {
    for (auto& [id, c] : _cards)
        if (engine::PanelContainer* p = c.panel.get()) p->queue_free();
    _cards.clear();
    hide();
    set_count(0);
}

// Hides the list, not the panel, so updates go on reaching the cards while minimised and don't
// open the list again.
void PartyPanel::_toggle_minimized() {
    _minimized = !_minimized;
    _card_list->set_visible(!_minimized);
    _min_btn->set_text(_minimized ? "+" : "_");
    _min_btn->set_tooltip_text(_minimized ? "Expandir" : "Minimizar");
}

// Separators are dropped and a space is written only before a word that isn't the first, so
// "_dark__knight" gives "Dark Knight". Letters inside a word are lowered: "WARRIOR" gives
// "Warrior".
std::string PartyPanel::title_case(const std::string& key) {
    std::string out;
    bool word_start = true;
    char prev = 0;
    for (char ch : key) {
        if (ch == '_' || ch == ' ') {
            word_start = true;
            prev = ch;
            continue;
        }
        const bool upper = std::isupper(static_cast<unsigned char>(ch)) != 0;
        // A capital starts a word only straight after a small letter. After a digit it doesn't:
        // "tier2Mage" gives "Tier2mage".
        if (upper && prev != 0 && std::islower(static_cast<unsigned char>(prev))) word_start = true;
        if (word_start && !out.empty()) out += ' ';
        out += word_start ? char(std::toupper(static_cast<unsigned char>(ch)))
                          : char(std::tolower(static_cast<unsigned char>(ch)));
        word_start = false;
        prev = ch;
    }
    return out;
}

// Matches the raw key exactly, so it must be given the key and not the title-cased name: "Warrior"
// would fall through to the grey.
Color PartyPanel::class_color(const std::string& key) {
    if (key == "warrior" || key == "knight") return { 1.0f, 0.55f, 0.3f };
    if (key == "paladin") return { 0.3f, 0.9f, 1.0f };
    if (key == "sorcerer" || key == "mage") return { 0.8f, 0.4f, 1.0f };
    return { 0.75f, 0.75f, 0.8f };
}

} // namespace vandor
