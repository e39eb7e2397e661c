#pragma once
// AttrsWindow: the character's attributes, "Atributos": class, level, experience, gold, carried
// weight, the four trained skills with their progress, and the bonuses of the worn equipment as
// the server computes them. The interface layer keeps the record it is filled from (CharAttrs) up
// to date at all times, opens the window under the node name AttrsWindow with an EscClosable and
// a KeyCloser for "attrs", and closes it again on the same request.
//
// While open, the skill blocks, the capacity line and the equipment section follow changes live;
// the class, level, experience and gold lines keep the values of the moment it opened. The skill
// widgets and the live connections belong to the window, so they end with it however it closes.

#include "engine/core/math.hpp"
#include "engine/core/record.hpp"
#include "engine/ui/window.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Label;
class ProgressBar;
class VBoxContainer;
} // namespace engine

namespace vandor {

// What the attributes window shows of the character, kept by the interface layer.
struct CharAttrs {
    static constexpr engine::Color DEFAULT_CLASS_COLOR { 1.0f, 0.85f, 0.3f };

    std::string class_name;
    engine::Color class_color { DEFAULT_CLASS_COLOR };
    std::string class_key;
    int64_t level { 1 };
    int64_t xp { 0 };
    int64_t xp_max { 100 };
    int64_t gold { 0 };
    int64_t weapon { 0 };
    int64_t distance { 0 };
    int64_t shielding { 0 };
    int64_t magic { 0 };
    std::vector<std::string> primary_skills;

    // Name, colour and primary skills from the class table; a class it lacks gives the key as
    // its name and no primary skill (keep_color: the colour stays as it was).
    void take_class(const std::string& key, bool keep_color_when_unknown);
    int64_t counter(const std::string& skill) const;
    bool is_primary(const std::string& skill) const;
};

class AttrsWindow : public engine::Window {
public:
    static constexpr const char* NODE_NAME = "AttrsWindow";
    // A server record lists at most this many resistances; more are not drawn.
    static constexpr size_t MAX_RESISTS = 32;

    AttrsWindow();

    // Builds the content from the record, which outlives the window (the layer owns both);
    // refill brings the record up to date from the local player before a live redraw.
    void setup(const CharAttrs& attrs, std::function<void()> refill);

    void _refresh_attrs_skills_live();
    void _refresh_attrs_equip_live();
    void _refresh_attrs_capacity();

    // The skill-level rule's progress of a counter within its level, 0..1.
    static double skill_progress(int64_t counter);
    static std::string skill_detail(int64_t counter);
    static std::string _resist_label(const std::string& key);
    static engine::Color _resist_color(const std::string& key);
    static void _set_capacity_label_text(engine::Label* label, int64_t weight, int64_t capacity);

    // --- for tests ---
    size_t kept_skill_widgets() const { return _skill_widgets.size(); }
    engine::VBoxContainer* equip_box() const { return _equip_box; }

protected:
    void exit_tree() override;

private:
    struct SkillWidgets {
        std::string key;
        engine::Label* level { nullptr };
        engine::ProgressBar* bar { nullptr };
        engine::Label* detail { nullptr };
    };
    void _render_attrs_equip();
    void add_skill_block(engine::VBoxContainer& column, const std::string& key, const std::string& title,
                         engine::Color primary_color);

    const CharAttrs* _attrs { nullptr };
    std::function<void()> _refill;
    std::vector<SkillWidgets> _skill_widgets;
    engine::VBoxContainer* _equip_box { nullptr };
};

} // namespace vandor
