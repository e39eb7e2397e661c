/*
 * Stacks party invites as cards with a countdown and two buttons under a title, near the top
 * centre of the viewport. _on_invite_received adds a card or renews the one the inviter already
 * has; after that an answer, the end of its time, a push by a newer card, joining a party or its
 * disbanding removes it. These all go through drop, which hides the panel and stops its processing
 * with the last card. Cards are found by inviter id, so _cards holds at most one for each inviter.
 */
#include "client/scenes/ui/panels/party_invite_panel.hpp"

#include "client/net/party_messages.hpp"
#include "client/scenes/kit/outside_text.hpp"
#include "client/services/events.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/style_box.hpp"

#include <climits>
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;

namespace {

// Rounds up, so 0.2 seconds left reads 1s and 0s is not shown while time remains. The clamp comes
// before the cast to int, which is undefined for values that do not fit.
std::string seconds_text(double left) {
    return fmt::sprintf("%ds", int(std::ceil(std::clamp(left, 0.0, 1e6))));
}

} // namespace

PartyInvitePanel::PartyInvitePanel() {
    set_name("PartyInvitePanel");
    set_mouse_filter(engine::MouseFilter::Pass);
    set_z_index(50);
    set_separation(3);
    set_custom_minimum_size({ CARD_W, 0 });
    auto* title = add<engine::Label>("Convites de Party");
    title->set_name("Title");
    title->add_theme_font_size_override("font_size", 11);
    title->add_theme_color_override("font_color", { 1.0f, 0.85f, 0.35f });
    title->add_theme_color_override("font_shadow_color", Color::black());
    title->add_theme_constant_override("shadow_offset_x", 1);
    title->add_theme_constant_override("shadow_offset_y", 1);
    title->set_horizontal_alignment(engine::HAlign::Center);
    title->set_custom_minimum_size({ CARD_W, 0 });
    // With no card there is nothing to count down or show; a new card turns both on.
    set_process(false);
    hide();
}

void PartyInvitePanel::enter_tree() {
    VBoxContainer::enter_tree();
    Events& ev = events();
    ev.party_invite_received.connect(*this,
                                     [this](const std::string& n, int id) { _on_invite_received(n, id); });
    ev.party_updated.connect(*this, [this](const engine::Record& s) { _on_party_updated(s); });
    ev.party_disbanded.connect(*this, [this] { _clear_all(); });
    engine::viewport().size_changed.connect(*this, [this] { place(); });
    if (tree()) tree()->call_deferred(*this, [this] { place(); });
}

void PartyInvitePanel::exit_tree() {
    Events& ev = events();
    ev.party_invite_received.disconnect(*this);
    ev.party_updated.disconnect(*this);
    ev.party_disbanded.disconnect(*this);
    engine::viewport().size_changed.disconnect(*this);
    VBoxContainer::exit_tree();
}

void PartyInvitePanel::place() {
    set_position({ std::floor(engine::viewport().size().x * 0.5f - CARD_W * 0.5f), 60 });
}

// The pointer leads into _cards, so rely on it only until a card is added or dropped.
const PartyInvitePanel::Card* PartyInvitePanel::card(int from_id) const {
    for (const Card& c : _cards)
        if (c.from_id == from_id) return &c;
    return nullptr;
}

void PartyInvitePanel::_on_invite_received(const std::string& from_name, int from_id) {
    const std::string name = shown_name(from_name);
    engine::log::print(fmt::sprintf("[party-invite] recebido de %s (id=%d)", name, from_id));
    // No inviter to answer: an answer would name no one.
    if (from_id <= 0) return;
    // A repeated invite restarts the time of its card and adds no second one; the card keeps its
    // place in the order.
    for (Card& c : _cards)
        if (c.from_id == from_id) {
            c.time_left = INVITE_TIMEOUT_SEC;
            return;
        }
    // Cards are appended, so index 0 is the one added first. It goes without an answer to the
    // inviter.
    if (_cards.size() >= MAX_CARDS) drop(0);

    auto* card = add<engine::PanelContainer>();
    card->set_name(fmt::sprintf("Invite%d", from_id));
    card->set_custom_minimum_size({ CARD_W, 44 });
    auto style = engine::make_flat_style({ 0.13f, 0.09f, 0.2f, 0.92f }, 6, 2, { 0.8f, 0.55f, 1.0f, 1.0f }, 0);
    style->set_content_margins(8, 4, 6, 4);
    card->add_theme_stylebox_override("panel", style);
    auto* box = card->add<engine::VBoxContainer>();
    box->set_separation(2);
    auto* first = box->add<engine::HBoxContainer>();
    first->set_separation(4);
    auto* text = first->add<engine::Label>(fmt::sprintf("%s te convidou", name));
    text->add_theme_font_size_override("font_size", 11);
    text->add_theme_color_override("font_color", { 0.95f, 0.95f, 1.0f });
    text->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    text->set_clip_text(true);
    auto* countdown = first->add<engine::Label>(seconds_text(INVITE_TIMEOUT_SEC));
    countdown->add_theme_font_size_override("font_size", 10);
    countdown->add_theme_color_override("font_color", { 1.0f, 0.85f, 0.3f });
    auto* second = box->add<engine::HBoxContainer>();
    second->set_separation(4);
    second->set_alignment(engine::BoxAlignment::End);
    // The buttons hold the inviter's id and not an index, because indices shift when an earlier
    // card is dropped.
    for (bool accept : { true, false }) {
        auto* b = second->add<engine::Button>(accept ? "Aceitar" : "Recusar");
        b->add_theme_font_size_override("font_size", 10);
        b->set_custom_minimum_size({ 72, 20 });
        b->set_focus_mode(engine::FocusMode::None);
        b->pressed.connect(*this, [this, from_id, accept] { _answer(from_id, accept); });
    }
    _cards.push_back(Card { from_id, card, INVITE_TIMEOUT_SEC, countdown });
    show();
    set_process(true);
}

void PartyInvitePanel::drop(size_t index) {
    if (index >= _cards.size()) return;
    // queue_free leaves the card alive for now, which matters because a button inside it may be
    // the one whose pressed signal led here.
    if (engine::PanelContainer* c = _cards[index].card.get()) c->queue_free();
    _cards.erase(_cards.begin() + std::ptrdiff_t(index));
    if (_cards.empty()) {
        hide();
        set_process(false);
    }
}

// Returns right after the drop, as the erase has moved the later cards. With no card for the id
// nothing is sent, so a second press on a dropped card has no effect.
void PartyInvitePanel::_answer(int from_id, bool accept) {
    for (size_t i = 0; i < _cards.size(); ++i)
        if (_cards[i].from_id == from_id) {
            net().send(accept ? msg::party_accept(from_id) : msg::party_decline(from_id));
            drop(i);
            return;
        }
}

void PartyInvitePanel::process(double delta) {
    for (Card& c : _cards) {
        c.time_left -= delta;
        if (c.time_left > 0)
            if (engine::Label* l = c.countdown.get()) l->set_text(seconds_text(c.time_left));
    }
    // Runs backwards, since a drop shifts only the cards after it: with 0 and 2 of three expired,
    // 2 goes first and 0 keeps its index. Expiry sends no reply.
    for (size_t i = _cards.size(); i-- > 0;)
        if (_cards[i].time_left <= 0) drop(i);
}

void PartyInvitePanel::_on_party_updated(const engine::Record& state) {
    if (!tree()) return;
    const int own = NamedValues(*tree()).own_character_id();
    // Members without an id read as 0, so an own id of 0 would match them and clear the invites by
    // mistake.
    if (own <= 0) return;
    for (const engine::Record& m : rec::list(state, "members"))
        if (rec::i(m, "id", 0) == own) {
            _clear_all();
            return;
        }
}

void PartyInvitePanel::_clear_all() {
    while (!_cards.empty())
        drop(_cards.size() - 1);
    // Repeated for a panel that held no cards, where drop never ran.
    hide();
    set_process(false);
}

} // namespace vandor
