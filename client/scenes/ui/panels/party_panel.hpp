#pragma once
// PartyPanel: the local player's party near the top-left corner: a header with the member count,
// "Sair" and a minimise button, and one card per member (at most five) with the name, the leader
// mark, the class in its colour with the level, and health and mana bars. The card of the local
// character is outlined; a member who is offline or on another floor is dimmed. It shows what the
// server reports (party_state and the party signals of the event bus) and sends only party_leave;
// a new panel, made with every world, starts from the party as it stands.

#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/ui/box_container.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Label;
class PanelContainer;
class ProgressBar;
class StyleBoxFlat;
} // namespace engine

namespace vandor {

class PartyPanel : public engine::VBoxContainer {
public:
    static constexpr int MAX_MEMBERS = 5;
    static constexpr float CARD_W = 172;
    static constexpr float CARD_H = 46;
    static constexpr int CARD_SPACING = 2;
    // The most member records one update looks at: the list comes from the server.
    static constexpr size_t MAX_RECORDS = 256;

    struct Card {
        engine::NodeRef<engine::PanelContainer> panel;
        engine::NodeRef<engine::Label> name_label;
        engine::NodeRef<engine::Label> class_label;
        engine::NodeRef<engine::ProgressBar> hp_bar;
        engine::NodeRef<engine::Label> hp_text;
        engine::NodeRef<engine::ProgressBar> mp_bar;
        engine::NodeRef<engine::Label> mp_text;
        engine::NodeRef<engine::Label> leader_label;
        std::shared_ptr<engine::StyleBoxFlat> style;
    };

    PartyPanel();

    // The class key in title case: "dark_knight" and "darkKnight" give "Dark Knight".
    static std::string title_case(const std::string& key);
    static engine::Color class_color(const std::string& key);

    const std::map<int, Card>& cards() const { return _cards; }
    // The cards' ids from top to bottom.
    std::vector<int> card_order() const;
    engine::Label* count_label() const { return _count_label; }
    engine::Button* leave_button() const { return _leave_btn; }
    engine::Button* minimize_button() const { return _min_btn; }
    engine::VBoxContainer* card_list() const { return _card_list; }

protected:
    void enter_tree() override;
    void exit_tree() override;

private:
    friend struct PartyPanelProbe;

    void _on_party_updated(const engine::Record& state);
    void _on_stats_updated(const engine::Record& members);
    void _on_disbanded();
    void _toggle_minimized();
    void make_card(int id);
    void full_update(int id, const engine::Record& member, int leader_id);
    void stats_update(Card& card, const engine::Record& member);
    void set_count(size_t n);
    int our_id();
    std::optional<int> local_floor() const;

    std::map<int, Card> _cards;
    engine::Label* _count_label { nullptr };
    engine::Button* _leave_btn { nullptr };
    engine::Button* _min_btn { nullptr };
    engine::VBoxContainer* _card_list { nullptr };
    bool _minimized { false };
    int _our_id { -1 };
};

} // namespace vandor
