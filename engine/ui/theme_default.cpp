/*
 * Fills a Theme with the built-in dark look: style boxes, colours, constants and font sizes, each
 * stored under a control type name and an item name. default_theme() calls make_default() once,
 * which creates an empty Theme and hands it to build(); build() sets the items type by type and
 * leaves the button family to button_styles(). Boxes come from flat() or copy() and are held by
 * shared pointer, so one box is often stored under several types or states. Order matters where a
 * step reads back what an earlier one stored, as the OptionButton margins do.
 */
#include "engine/ui/theme.hpp"

namespace engine {

namespace {

// The palette used by more than one control. The four numbers are red, green, blue and alpha from
// 0 to 1. TEXT is slightly off white, so that the pure white used for hovered text still stands
// out against it.
constexpr Color TEXT { 0.92f, 0.93f, 0.96f, 1 };
constexpr Color TEXT_DIM { 0.60f, 0.63f, 0.70f, 1 };
constexpr Color TEXT_DISABLED { 0.48f, 0.50f, 0.55f, 1 };
// The one highlight colour: pressed text, focus outlines, carets, check marks and window titles
// use it. Fainter uses go through with_alpha(), which gives a new colour and leaves this constant
// as it is.
constexpr Color ACCENT { 0.96f, 0.76f, 0.32f, 1 };
constexpr Color LINK { 0.45f, 0.75f, 1.0f, 1 };
// Alpha 0.90 lets a little of what lies behind a panel show through.
constexpr Color PANEL_BG { 0.07f, 0.08f, 0.11f, 0.90f };
constexpr Color PANEL_BORDER { 0.32f, 0.36f, 0.46f, 0.85f };

// Makes a new box with the same radius on all four corners and the same border on all four sides.
// mx is the content margin left and right, my the one at top and bottom; uneven corners, borders
// or margins are set on the result afterwards. Each call returns a separate object, so changing
// one result leaves the others alone.
std::shared_ptr<StyleBoxFlat> flat(Color bg, float radius, float border, Color border_color, float mx,
                                   float my) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(radius);
    s->set_border_width_all(border);
    s->border_color = border_color;
    s->set_content_margins(mx, my, mx, my);
    return s;
}

// Duplicates the box itself, not just the pointer. Use it before changing a variant: assigning the
// shared_ptr would make both names edit one box.
std::shared_ptr<StyleBoxFlat> copy(const std::shared_ptr<StyleBoxFlat>& s) {
    return std::make_shared<StyleBoxFlat>(*s);
}

// Sets the full set of button items for one type. The boxes are made anew on each call, so Button,
// OptionButton and the others do not share them and one type can be restyled alone.
void button_styles(Theme& t, std::string_view type) {
    auto normal = flat({ 0.17f, 0.19f, 0.25f, 0.95f }, 4, 1, { 0.30f, 0.34f, 0.44f, 1 }, 10, 5);
    auto hover = flat({ 0.23f, 0.26f, 0.34f, 0.98f }, 4, 1, { 0.55f, 0.60f, 0.75f, 1 }, 10, 5);
    // A pressed button gets darker than the normal one (0.11 against 0.17 red) and swaps the grey
    // border for the accent.
    auto pressed = flat({ 0.11f, 0.12f, 0.16f, 1 }, 4, 1, ACCENT.with_alpha(0.9f), 10, 5);
    // Keeps the border, radius and margins of pressed and changes only the fill, so the two states
    // cannot drift apart in shape.
    auto hover_pressed = copy(pressed);
    hover_pressed->bg_color = { 0.15f, 0.16f, 0.21f, 1 };
    auto disabled = flat({ 0.14f, 0.15f, 0.18f, 0.6f }, 4, 1, { 0.22f, 0.23f, 0.27f, 0.6f }, 10, 5);
    // Draws nothing but keeps the 10 by 5 margins of the other states, so the content has the same
    // inset whichever box is in use.
    auto disabled_flat = std::make_shared<StyleBoxEmpty>();
    disabled_flat->set_content_margins(10, 5, 10, 5);
    // An outline only: with draw_center off the fill is skipped. It grows 1 unit past the control,
    // and its radius of 5 is the button's 4 plus that 1, which keeps the two curves parallel. Its
    // content margins are zero because it is a decoration and not the box that holds the text.
    auto focus = flat(Color::transparent(), 5, 2, ACCENT.with_alpha(0.85f), 0, 0);
    focus->draw_center = false;
    focus->set_expand_margin_all(1);
    t.set_stylebox(type, "normal", normal);
    t.set_stylebox(type, "hover", hover);
    t.set_stylebox(type, "pressed", pressed);
    t.set_stylebox(type, "hover_pressed", hover_pressed);
    t.set_stylebox(type, "disabled", disabled);
    t.set_stylebox(type, "disabled_flat", disabled_flat);
    t.set_stylebox(type, "focus", focus);
    t.set_color(type, "font_color", TEXT);
    t.set_color(type, "font_hover_color", Color { 1, 1, 1, 1 });
    t.set_color(type, "font_pressed_color", ACCENT);
    t.set_color(type, "font_hover_pressed_color", ACCENT);
    t.set_color(type, "font_focus_color", Color { 1, 1, 1, 1 });
    t.set_color(type, "font_disabled_color", TEXT_DISABLED);
    t.set_color(type, "font_outline_color", Color::black());
    t.set_constant(type, "h_separation", 6);
    t.set_constant(type, "icon_max_width", 0);
    t.set_constant(type, "outline_size", 0);
    t.set_font_size(type, "font_size", 14);
}

// Sets every item of the default look. The names are plain strings that controls look up by exact
// spelling, such as "title_height" in Window, so renaming an item here means renaming it where it
// is read.
void build(Theme& t) {
    t.set_default_font_size(14);
    auto panel = flat(PANEL_BG, 6, 1, PANEL_BORDER, 8, 8);
    // The shadow is black at 35 percent, 6 units in size and moved 2 units down, so the panel
    // seems lit from above.
    panel->shadow_color = { 0, 0, 0, 0.35f };
    panel->shadow_size = 6;
    panel->shadow_offset = { 0, 2 };
    // Both types hold the same box: a later change made through that object would show in both.
    for (auto type : { "Panel", "PanelContainer" })
        t.set_stylebox(type, "panel", panel);

    t.set_color("Label", "font_color", TEXT);
    // A transparent shadow shows nothing, so the offsets of 1 below matter only once a control or
    // theme gives the shadow a visible colour.
    t.set_color("Label", "font_shadow_color", Color::transparent());
    t.set_color("Label", "font_outline_color", Color::black());
    t.set_constant("Label", "shadow_offset_x", 1);
    t.set_constant("Label", "shadow_offset_y", 1);
    t.set_constant("Label", "outline_size", 0);
    t.set_constant("Label", "line_spacing", 0);
    t.set_font_size("Label", "font_size", 14);

    // These calls must come before the OptionButton loop below, which reads back the boxes they
    // store.
    button_styles(t, "Button");
    button_styles(t, "OptionButton");
    button_styles(t, "ColorPickerButton");
    button_styles(t, "MenuButton");
    t.set_color("OptionButton", "arrow_color", TEXT_DIM);
    t.set_constant("OptionButton", "arrow_margin", 8);
    // A right margin that leaves room for the arrow.
    for (auto name : { "normal", "hover", "pressed", "hover_pressed", "disabled" }) {
        // The cast is unchecked, so the list may name only states that button_styles() stored as
        // StyleBoxFlat. "disabled_flat" is a StyleBoxEmpty and must stay out of it. The copy is
        // taken before set_stylebox() replaces the entry, because s points to a box owned by the
        // theme.
        auto* s = t.stylebox("OptionButton", name);
        auto c = std::make_shared<StyleBoxFlat>(*static_cast<const StyleBoxFlat*>(s));
        // The right margin goes from 10 to 26, which gives the arrow 16 units more than the text
        // inset on the left.
        c->set_content_margin(Side::Right, 26);
        t.set_stylebox("OptionButton", name, c);
    }

    for (auto type : { "CheckBox", "CheckButton" }) {
        // One invisible box serves the normal, pressed and disabled states: a checked box gets no
        // background of its own. Its margins of 4 and 3 equal those of the hover box, so the label
        // does not shift when the pointer enters.
        auto none = std::make_shared<StyleBoxEmpty>();
        none->set_content_margins(4, 3, 4, 3);
        // White at 6 percent alpha lightens whatever is behind it, so the hover effect does not
        // depend on the background colour.
        auto hover = flat({ 1, 1, 1, 0.06f }, 4, 0, Color::transparent(), 4, 3);
        t.set_stylebox(type, "normal", none);
        t.set_stylebox(type, "pressed", none);
        t.set_stylebox(type, "disabled", none);
        t.set_stylebox(type, "hover", hover);
        t.set_stylebox(type, "hover_pressed", hover);
        auto focus = flat(Color::transparent(), 4, 1, ACCENT.with_alpha(0.8f), 0, 0);
        focus->draw_center = false;
        t.set_stylebox(type, "focus", focus);
        t.set_color(type, "font_color", TEXT);
        t.set_color(type, "font_hover_color", Color::white());
        // Unlike on the buttons, the label keeps its normal colour when pressed; the accent goes
        // to check_mark instead.
        t.set_color(type, "font_pressed_color", TEXT);
        t.set_color(type, "font_hover_pressed_color", Color::white());
        t.set_color(type, "font_focus_color", TEXT);
        t.set_color(type, "font_disabled_color", TEXT_DISABLED);
        // Both types receive the check_ colours and the switch_ colours, so the loop body needs no
        // case for each type.
        t.set_color(type, "check_border", { 0.45f, 0.50f, 0.62f, 1 });
        t.set_color(type, "check_fill", { 0.06f, 0.07f, 0.10f, 1 });
        t.set_color(type, "check_mark", ACCENT);
        t.set_color(type, "switch_on", { 0.85f, 0.62f, 0.22f, 1 });
        t.set_color(type, "switch_off", { 0.28f, 0.30f, 0.36f, 1 });
        t.set_color(type, "switch_knob", { 0.96f, 0.96f, 0.98f, 1 });
        t.set_constant(type, "h_separation", 8);
        t.set_constant(type, "check_size", 16);
        t.set_font_size(type, "font_size", 14);
    }

    auto field = flat({ 0.04f, 0.05f, 0.07f, 0.92f }, 4, 1, { 0.30f, 0.34f, 0.44f, 1 }, 8, 5);
    // Only the accent border is drawn. Radius and border width equal those of the field, so on the
    // same rectangle this outline covers the field's own border exactly.
    auto field_focus = flat(Color::transparent(), 4, 1, ACCENT, 0, 0);
    field_focus->draw_center = false;
    // A copy, because the fill is changed on the next line and the editable field must keep its
    // darker one.
    auto field_ro = copy(field);
    field_ro->bg_color = { 0.08f, 0.09f, 0.11f, 0.8f };
    // The three boxes are made once outside the loop, so LineEdit and SpinBox share them and look
    // the same.
    for (auto type : { "LineEdit", "SpinBox" }) {
        t.set_stylebox(type, "normal", field);
        t.set_stylebox(type, "focus", field_focus);
        t.set_stylebox(type, "read_only", field_ro);
        t.set_color(type, "font_color", TEXT);
        t.set_color(type, "font_placeholder_color", { 0.48f, 0.51f, 0.58f, 1 });
        t.set_color(type, "font_uneditable_color", TEXT_DIM);
        t.set_color(type, "caret_color", ACCENT);
        t.set_color(type, "selection_color", { 0.30f, 0.45f, 0.75f, 0.55f });
        t.set_constant(type, "minimum_character_width", 6);
        t.set_font_size(type, "font_size", 14);
    }
    t.set_color("SpinBox", "arrow_color", TEXT_DIM);
    t.set_color("SpinBox", "arrow_hover_color", ACCENT);

    for (auto type : { "HSeparator", "VSeparator" }) {
        t.set_color(type, "color", { 0.35f, 0.38f, 0.46f, 0.7f });
        t.set_constant(type, "separation", 8);
        t.set_constant(type, "thickness", 1);
    }
    // Containers place their children 4 units apart unless told otherwise, while MarginContainer
    // below starts with no margin at all.
    t.set_constant("VBoxContainer", "separation", 4);
    t.set_constant("HBoxContainer", "separation", 4);
    t.set_constant("GridContainer", "h_separation", 4);
    t.set_constant("GridContainer", "v_separation", 4);
    for (auto m : { "margin_left", "margin_top", "margin_right", "margin_bottom" })
        t.set_constant("MarginContainer", m, 0);

    // Window
    auto win = flat({ 0.08f, 0.09f, 0.12f, 0.95f }, 8, 1, { 0.36f, 0.40f, 0.52f, 1 }, 8, 8);
    // Window::content_rect() adds title_height on top of this margin. With 4 here and a title
    // height of 30, the content starts 34 units below the window's top edge; the other three sides
    // keep 8.
    win->set_content_margin(Side::Top, 4);
    win->shadow_color = { 0, 0, 0, 0.5f };
    win->shadow_size = 12;
    win->shadow_offset = { 0, 3 };
    auto title = flat({ 0.13f, 0.14f, 0.19f, 0.98f }, 0, 0, Color::transparent(), 8, 4);
    // Corners run clockwise from the top left, as in the Corner enum. The upper two match the
    // window's radius of 8, and the lower two are square where the bar meets the content.
    title->corner_radius = { 8, 8, 0, 0 };
    // Sides run left, top, right, bottom, as in the Side enum, so this is a single line under the
    // title.
    title->border_width = { 0, 0, 0, 1 };
    title->border_color = ACCENT.with_alpha(0.35f);
    // Negative values shrink the bar by 1 unit at the left, top and right, which keeps it inside
    // the window's border of 1 instead of painting over it.
    title->expand_margin = { -1, -1, -1, 0 };
    t.set_stylebox("Window", "panel", win);
    t.set_stylebox("Window", "title_bar", title);
    t.set_stylebox("Window", "close_hover",
                   flat({ 0.80f, 0.25f, 0.25f, 0.85f }, 4, 0, Color::transparent(), 0, 0));
    // Also decides the close button: Window makes it min(30 - 8, 22) = 22 units square. A lower
    // title bar shrinks the button with it.
    t.set_constant("Window", "title_height", 30);
    // Width of the strip along each edge where a press starts a resize. Window::resize_edges()
    // raises values below 2 to 2.
    t.set_constant("Window", "resize_margin", 6);
    t.set_constant("Window", "title_outline_size", 0);
    t.set_font_size("Window", "title_font_size", 15);
    // Window asks for its title font with "title_font" and "title_font_size" together, so the
    // style and the size are separate items.
    t.set_font_style("Window", "title_font", FontStyle::Bold);
    t.set_color("Window", "title_color", ACCENT);
    t.set_color("Window", "title_outline_modulate", Color::black());
    t.set_color("Window", "close_color", { 0.75f, 0.77f, 0.83f, 1 });
    t.set_color("Window", "close_hover_color", Color::white());
    t.set_color("Window", "resize_grip_color", { 0.5f, 0.53f, 0.62f, 0.8f });

    // Tooltip
    auto tip = flat({ 0.05f, 0.05f, 0.07f, 0.96f }, 4, 1, { 0.45f, 0.46f, 0.52f, 1 }, 7, 4);
    t.set_stylebox("TooltipPanel", "panel", tip);
    t.set_font_size("TooltipLabel", "font_size", 12);
    t.set_color("TooltipLabel", "font_color", TEXT);

    // Popup menus and popup panels
    auto popup = flat({ 0.07f, 0.08f, 0.11f, 0.97f }, 6, 1, { 0.36f, 0.40f, 0.52f, 1 }, 4, 4);
    // The popup's shadow lies between the panel's (size 6) and the window's (size 12) in size and
    // strength.
    popup->shadow_color = { 0, 0, 0, 0.45f };
    popup->shadow_size = 8;
    popup->shadow_offset = { 0, 2 };
    // PopupMenu and PopupPanel share this box, so a change to it reaches both.
    t.set_stylebox("PopupMenu", "panel", popup);
    t.set_stylebox("PopupPanel", "panel", popup);
    t.set_stylebox("PopupMenu", "hover", flat(ACCENT.with_alpha(0.22f), 3, 0, Color::transparent(), 0, 0));
    t.set_color("PopupMenu", "font_color", TEXT);
    t.set_color("PopupMenu", "font_hover_color", Color::white());
    t.set_color("PopupMenu", "font_disabled_color", TEXT_DISABLED);
    t.set_color("PopupMenu", "font_separator_color", TEXT_DIM);
    t.set_color("PopupMenu", "separator_color", { 0.35f, 0.38f, 0.46f, 0.7f });
    t.set_color("PopupMenu", "check_color", ACCENT);
    t.set_constant("PopupMenu", "v_separation", 6);
    t.set_constant("PopupMenu", "item_start_padding", 10);
    t.set_constant("PopupMenu", "item_end_padding", 16);
    t.set_font_size("PopupMenu", "font_size", 14);

    // Progress bar
    t.set_stylebox("ProgressBar", "background",
                   flat({ 0.04f, 0.05f, 0.07f, 0.88f }, 3, 1, { 0.25f, 0.27f, 0.33f, 1 }, 0, 0));
    // Same radius as the background but no border, so a full bar follows the rounded ends of its
    // track.
    t.set_stylebox("ProgressBar", "fill", flat({ 0.25f, 0.65f, 0.35f, 1 }, 3, 0, Color::transparent(), 0, 0));
    t.set_color("ProgressBar", "font_color", TEXT);
    t.set_color("ProgressBar", "font_outline_color", Color::black());
    // The black outline of 2 keeps the text readable both on the green fill and on the dark track,
    // since it can lie across the two.
    t.set_constant("ProgressBar", "outline_size", 2);
    t.set_font_size("ProgressBar", "font_size", 12);

    // Sliders
    for (auto type : { "HSlider", "VSlider" }) {
        t.set_stylebox(type, "slider",
                       flat({ 0.04f, 0.05f, 0.07f, 0.9f }, 3, 1, { 0.28f, 0.31f, 0.38f, 1 }, 0, 0));
        // The filled part of the track uses the accent at 75 percent; the highlight version below
        // is the same box at full strength.
        t.set_stylebox(type, "grabber_area",
                       flat(ACCENT.with_alpha(0.75f), 3, 0, Color::transparent(), 0, 0));
        t.set_stylebox(type, "grabber_area_highlight", flat(ACCENT, 3, 0, Color::transparent(), 0, 0));
        t.set_color(type, "grabber_color", { 0.95f, 0.95f, 0.97f, 1 });
        t.set_color(type, "grabber_hover_color", ACCENT);
        t.set_color(type, "grabber_border", { 0.1f, 0.1f, 0.12f, 1 });
        // The grabber is 14 across and the track 6, so a centred grabber stands out 4 units on
        // each side.
        t.set_constant(type, "grabber_size", 14);
        t.set_constant(type, "track_thickness", 6);
    }

    // Scrolling
    t.set_stylebox("ScrollContainer", "panel", std::make_shared<StyleBoxEmpty>());
    t.set_stylebox("ScrollContainer", "scroll", flat({ 0, 0, 0, 0.25f }, 3, 0, Color::transparent(), 0, 0));
    t.set_stylebox("ScrollContainer", "grabber",
                   flat({ 0.45f, 0.48f, 0.56f, 0.8f }, 3, 0, Color::transparent(), 0, 0));
    t.set_stylebox("ScrollContainer", "grabber_highlight",
                   flat({ 0.62f, 0.65f, 0.74f, 0.9f }, 3, 0, Color::transparent(), 0, 0));
    t.set_stylebox("ScrollContainer", "grabber_pressed",
                   flat(ACCENT.with_alpha(0.9f), 3, 0, Color::transparent(), 0, 0));
    // VirtualList::scroll_to_row() also reads this value: it takes it off the visible height while
    // the horizontal bar is shown.
    t.set_constant("ScrollContainer", "scrollbar_width", 8);
    for (auto type : { "ItemList", "RichTextLabel" }) {
        t.set_stylebox(type, "scroll",
                       t.stylebox("ScrollContainer", "scroll")
                           ? flat({ 0, 0, 0, 0.25f }, 3, 0, Color::transparent(), 0, 0)
                           : nullptr);
        t.set_stylebox(type, "grabber",
                       flat({ 0.45f, 0.48f, 0.56f, 0.8f }, 3, 0, Color::transparent(), 0, 0));
        t.set_constant(type, "scrollbar_width", 6);
    }

    // Item list
    t.set_stylebox("ItemList", "panel",
                   flat({ 0.04f, 0.05f, 0.07f, 0.85f }, 4, 1, { 0.25f, 0.28f, 0.36f, 1 }, 4, 4));
    // A selected row has a fill and a border, while a hovered one has only a faint white fill, so
    // the two can be told apart without relying on the text colour.
    t.set_stylebox("ItemList", "selected",
                   flat(ACCENT.with_alpha(0.25f), 3, 1, ACCENT.with_alpha(0.6f), 0, 0));
    t.set_stylebox("ItemList", "hovered", flat({ 1, 1, 1, 0.07f }, 3, 0, Color::transparent(), 0, 0));
    t.set_color("ItemList", "font_color", TEXT);
    t.set_color("ItemList", "font_selected_color", Color::white());
    t.set_color("ItemList", "font_disabled_color", TEXT_DISABLED);
    t.set_constant("ItemList", "v_separation", 4);
    t.set_constant("ItemList", "h_separation", 6);
    t.set_font_size("ItemList", "font_size", 14);

    // Rich text
    t.set_stylebox("RichTextLabel", "normal", std::make_shared<StyleBoxEmpty>());
    t.set_color("RichTextLabel", "default_color", TEXT);
    t.set_color("RichTextLabel", "link_color", LINK);
    t.set_color("RichTextLabel", "font_shadow_color", Color::transparent());
    t.set_constant("RichTextLabel", "line_separation", 2);
    t.set_constant("RichTextLabel", "outline_size", 0);
    t.set_font_size("RichTextLabel", "font_size", 13);

    // Tabs
    auto tab_sel = flat({ 0.10f, 0.11f, 0.15f, 0.96f }, 0, 0, Color::transparent(), 12, 5);
    // Only the upper corners are rounded, and the bottom border is 0, so no line separates the
    // selected tab from the panel beneath. Its fill has the same red, green and blue as tab_panel,
    // which makes the two read as one surface.
    tab_sel->corner_radius = { 5, 5, 0, 0 };
    tab_sel->border_width = { 1, 2, 1, 0 };
    tab_sel->border_color = ACCENT;
    auto tab_unsel = flat({ 0.06f, 0.07f, 0.09f, 0.85f }, 0, 0, Color::transparent(), 12, 5);
    tab_unsel->corner_radius = { 5, 5, 0, 0 };
    // The top border is 1 here against 2 on the selected tab.
    tab_unsel->border_width = { 1, 1, 1, 0 };
    tab_unsel->border_color = PANEL_BORDER.with_alpha(0.6f);
    // The copies are made after the corners and borders of tab_unsel are set, so they carry them.
    // Setting those later would leave the hovered and disabled tabs with square, borderless boxes.
    auto tab_hover = copy(tab_unsel);
    tab_hover->bg_color = { 0.14f, 0.15f, 0.20f, 0.95f };
    auto tab_dis = copy(tab_unsel);
    tab_dis->bg_color = { 0.06f, 0.06f, 0.07f, 0.6f };
    auto tab_panel = flat({ 0.10f, 0.11f, 0.15f, 0.92f }, 0, 1, PANEL_BORDER, 8, 8);
    // The top left corner is square, where the first tab of a left-aligned row meets the panel;
    // the other three are rounded.
    tab_panel->corner_radius = { 0, 6, 6, 6 };
    for (auto type : { "TabBar", "TabContainer" }) {
        t.set_stylebox(type, "tab_selected", tab_sel);
        t.set_stylebox(type, "tab_unselected", tab_unsel);
        t.set_stylebox(type, "tab_hovered", tab_hover);
        t.set_stylebox(type, "tab_disabled", tab_dis);
        t.set_color(type, "font_selected_color", ACCENT);
        t.set_color(type, "font_unselected_color", TEXT_DIM);
        t.set_color(type, "font_hovered_color", TEXT);
        t.set_color(type, "font_disabled_color", TEXT_DISABLED);
        t.set_constant(type, "h_separation", 2);
        t.set_font_size(type, "font_size", 13);
    }
    t.set_stylebox("TabContainer", "panel", tab_panel);
}

} // namespace

// Each call builds a separate theme with its own boxes, so a caller may change the result without
// touching default_theme().
std::shared_ptr<Theme> Theme::make_default() {
    auto t = std::make_shared<Theme>();
    build(*t);
    return t;
}

Theme& Theme::default_theme() {
    // Built on the first call and kept for the rest of the program; C++ guarantees that the
    // initialisation runs once even with several threads. Callers get a reference to this one
    // object, so a change made through it is seen by all who use it.
    static std::shared_ptr<Theme> theme = make_default();
    return *theme;
}

} // namespace engine
