// A busy interface rendered headless and compared with the picture it made before text came
// from a glyph atlas and drawing was batched: windows, every kind of text (aligned, wrapped,
// outlined, shadowed, rich, in fields, lists, tabs and bars), buttons with icons and style boxes.

#include "engine/platform/files.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/check_box.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/tab_container.hpp"
#include "engine/ui/texture_rect.hpp"
#include "engine/ui/window.hpp"
#include "support/screen_compare.hpp"
#include "ui_test_kit.hpp"

#include <filesystem>

using namespace engine;

namespace {

struct InterfacePixels : ui_test::UiFixture {
    InterfacePixels() {
        files::init(
            { VANDOR_SOURCE_DIR, (std::filesystem::temp_directory_path() / "vandor_ui_pixels").string() });
        // Kept equal to the size given to the headless renderer in the test. Both windows fit
        // inside it without touching: the first spans x 10 to 310, the second 320 to 630, and both
        // end at y 390.
        viewport().set_size({ 640, 400 });
    }
};

} // namespace

TEST_F(InterfacePixels, WindowsAndTextLookAsBefore) {
    // Shared by the button and the list rows below. The assertion stops the test here if the icon
    // is missing, rather than letting it go on to a picture that differs for another reason.
    auto bag = load_texture("res://assets/UI/icons/icon_bag.png");
    ASSERT_NE(bag, nullptr);

    auto* inv = add<Window>("Mochila — Inventário");
    auto* box = inv->add<VBoxContainer>();
    box->add<Label>("Esquerda");
    box->add<Label>("Centro")->set_horizontal_alignment(HAlign::Center);
    box->add<Label>("Direita")->set_horizontal_alignment(HAlign::Right);
    auto* wrap = box->add<Label>("Um texto longo que quebra em palavras para caber na largura do painel.");
    wrap->set_autowrap(true);
    // Outline, larger size and shadow are overrides on this one label, so the labels above it keep
    // the theme's look and the picture holds both.
    auto* outl = box->add<Label>("Contorno e sombra");
    outl->add_theme_constant_override("outline_size", 2);
    outl->add_theme_font_size_override("font_size", 18);
    outl->add_theme_color_override("font_shadow_color", Color { 0, 0, 0, 0.8f });
    outl->add_theme_constant_override("shadow_offset_y", 2);
    auto* row = box->add<HBoxContainer>();
    auto* use = row->add<Button>("Usar");
    use->set_icon(bag);
    use->add_theme_constant_override("icon_max_width", 18);
    row->add<Button>("Largar")->set_disabled(true);
    row->add<CheckBox>("Travar")->set_pressed(true);
    auto* field = box->add<LineEdit>("Quantidade");
    // Non-ASCII letters, a dash and inverted punctuation inside an editable field. The constructor
    // string is not the field's text, so the next field, which gets no set_text, shows the empty
    // state.
    field->set_text("ação 12 — ¡ñ!");
    box->add<LineEdit>("Procurar item…");
    auto* hp = box->add<ProgressBar>();
    hp->set_value(72);
    auto* mp = box->add<ProgressBar>();
    // The first bar keeps the text it has by default; this one replaces it, so the picture covers
    // both.
    mp->set_value(40);
    mp->set_text("40 / 100");
    inv->popup({ { 10, 10 }, { 300, 380 } });

    auto* chat = add<Window>("Chat");
    auto* cbox = chat->add<VBoxContainer>();
    auto* log = cbox->add<RichTextLabel>();
    log->set_custom_minimum_size({ 0, 120 });
    log->add_line("[color=#ffd54f][b]Sistema:[/b][/color] Bem-vindo a Vandor!");
    // Only the message is escaped. Its [b] tags must appear as plain characters, while the url
    // around Bob stays markup.
    log->add_line("[url=Bob]Bob[/url]: " + RichTextLabel::escape("olá [b]todos[/b]"));
    log->add_line("[i]Você recebeu 12 de ouro.[/i]");
    log->add_line("[color=#ff6b6b]Você foi atingido por 8 de dano.[/color]");
    log->add_line("[center][font_size=16][b]Nível 5![/b][/font_size][/center]");
    // Symbols and a full-width plus among Latin text, to cover glyphs far from the ordinary
    // letters.
    log->add_line("Símbolos: ⚙ ✕ ★ ▶ ❤ e ＋ largo");
    auto* list = cbox->add<ItemList>();
    list->set_custom_minimum_size({ 0, 90 });
    for (auto* s : { "Espada curta", "Poção de vida", "Capacete de ferro" })
        list->add_item(s, bag);
    list->set_fixed_icon_size({ 16, 16 });
    // One selected row among three puts the selected and unselected looks in the same picture.
    list->select(1);
    auto* tabs = cbox->add<TabContainer>();
    tabs->set_custom_minimum_size({ 0, 70 });
    tabs->add<Label>("Página de itens")->set_name("Itens");
    tabs->add<Label>("Página 2")->set_name("Magias");
    chat->popup({ { 320, 10 }, { 310, 380 } });
    // The renderer draws the tree as these frames leave it, so any change to the controls belongs
    // above this line.
    frame(2);

    auto renderer = Renderer::create_headless(640, 400);
    ASSERT_NE(renderer, nullptr);
    // A fixed background keeps the pixels around the windows the same from run to run; changing it
    // changes the comparison too.
    renderer->set_clear_color(Color(0.16f, 0.22f, 0.18f));
    renderer->draw_frame(tree);
    // Saved before the comparison, so the picture is there to look at when the check below fails.
    // It carries the same file name as the reference.
    renderer->save_png(std::string(VANDOR_ARTIFACTS_DIR) + "/interface_windows.png");
    const testkit::ScreenDiff d =
        testkit::compare_to_reference(renderer->read_pixels(), "interface_windows.png");
    EXPECT_TRUE(d.matches) << d.report;
}
