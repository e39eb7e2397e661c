#pragma once
// PartyInvitePanel: the party invitations the local player has received, as a stack of cards
// near the top centre under "Convites de Party". Each card names the inviter, counts 30 s down
// and answers with "Aceitar" (party_accept) or "Recusar" (party_decline); a card that runs out
// goes without a word to the server. Joining a party or its disbanding clears every card. At
// most five cards: a sixth inviter makes the oldest card go as if it ran out.

#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/ui/box_container.hpp"

#include <string>
#include <vector>

namespace engine {
class Button;
class Label;
class PanelContainer;
} // namespace engine

namespace vandor {

class PartyInvitePanel : public engine::VBoxContainer {
public:
    static constexpr double INVITE_TIMEOUT_SEC = 30.0;
    static constexpr float CARD_W = 230;
    static constexpr size_t MAX_CARDS = 5;

    struct Card {
        int from_id { 0 };
        engine::NodeRef<engine::PanelContainer> card;
        double time_left { INVITE_TIMEOUT_SEC };
        engine::NodeRef<engine::Label> countdown;
    };

    PartyInvitePanel();

    void _on_invite_received(const std::string& from_name, int from_id);
    void _on_party_updated(const engine::Record& state);
    void _clear_all();
    void _answer(int from_id, bool accept);

    // The cards from top to bottom (in order of arrival).
    const std::vector<Card>& cards() const { return _cards; }
    const Card* card(int from_id) const;

protected:
    void enter_tree() override;
    void exit_tree() override;
    void process(double delta) override;

private:
    void place();
    void drop(size_t index);

    std::vector<Card> _cards;
};

} // namespace vandor
