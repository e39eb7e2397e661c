/*
 * Shows kill messages as a column of child panels, each of which removes itself. push makes room,
 * adds a panel with its label, and gives that panel a tween that waits, fades and frees it. The
 * children are the sole record of what is showing: lines() reads the texts back from them and push
 * counts with that same reading, so there is no second list to keep in step.
 */
#include "client/scenes/ui/hud/kill_feed.hpp"

#include "engine/core/tween.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/style_box.hpp"

#include <fmt/printf.h>

namespace vandor {

using engine::Color;
using engine::Side;

namespace {

std::shared_ptr<engine::StyleBoxFlat> line_style() {
    auto s = engine::make_flat_style({ 0.1f, 0.02f, 0.02f, 0.8f }, 0, 0, { 0.8f, 0.12f, 0.12f, 0.5f }, 0);
    s->border_width = { 3, 0, 0, 0 };
    s->corner_radius = { 4, 0, 0, 4 };
    s->set_content_margins(10, 4, 10, 4);
    return s;
}

} // namespace

KillFeed::KillFeed() {
    set_name("KillFeed");
    // Both side anchors sit on the parent's right edge, so the offsets alone fix the width: 500 -
    // 180 = 320, at any parent width.
    set_anchor(Side::Left, 1);
    set_anchor(Side::Right, 1);
    set_anchor(Side::Top, 0);
    set_anchor(Side::Bottom, 0);
    set_offset(Side::Left, -500);
    set_offset(Side::Right, -180);
    set_offset(Side::Top, 42);
    set_offset(Side::Bottom, 300);
    set_separation(4);
    set_mouse_filter(engine::MouseFilter::Ignore);
}

void KillFeed::push(const std::string& killer, const std::string& victim) {
    // Lines being freed still sit in the column until the frame ends; they do not count.
    for (auto shown = lines(); shown.size() >= size_t(KILL_FEED_MAX); shown = lines())
        for (auto& c : children())
            if (!c->is_queued_for_deletion()) {
                // Marking the child is enough to drop it from the next lines() count. With five
                // showing, the first unmarked child is marked, the count falls to four and the
                // outer loop ends; the break keeps one pass from marking more than one.
                c->queue_free();
                break;
            }
    auto* line = add<engine::PanelContainer>();
    line->set_mouse_filter(engine::MouseFilter::Ignore);
    line->set_h_size_flags(engine::SizeFlags::SHRINK_END);
    line->add_theme_stylebox_override("panel", line_style());
    auto* text = line->add<engine::Label>(fmt::sprintf("%s matou %s", killer, victim));
    // lines() finds the label by this name. Under another name the line would vanish from the
    // result and from the count that enforces the maximum.
    text->set_name("Text");
    text->set_mouse_filter(engine::MouseFilter::Ignore);
    text->add_theme_font_size_override("font_size", 22);
    text->add_theme_color_override("font_color", Color { 1, 1, 1 });
    text->add_theme_color_override("font_shadow_color", Color { 0, 0, 0, 1 });
    text->add_theme_constant_override("shadow_offset_x", 1);
    text->add_theme_constant_override("shadow_offset_y", 1);
    // The tween belongs to the line: a line pushed out early takes its tween with it.
    engine::Tween& tw = line->create_tween();
    // The steps run one after another: 5 s at full strength, 0.5 s down to alpha 0, then the free,
    // about 5.5 s after the push.
    tw.tween_interval(KILL_FEED_DURATION);
    tw.tween_property<float>([line] { return line->modulate().a; },
                             [line](const float& a) {
                                 line->set_modulate(Color { 1, 1, 1, a });
                             },
                             0.0f, KILL_FEED_FADE);
    tw.tween_callback([line] { line->queue_free(); });
}

std::vector<std::string> KillFeed::lines() const {
    std::vector<std::string> out;
    for (const auto& c : children())
        if (!c->is_queued_for_deletion())
            if (auto* l = c->find_child_as<engine::Label>("Text"); l) out.push_back(l->text());
    return out;
}

} // namespace vandor
