// Every control in its styles, rendered headless to a PNG kept as a build artefact for people to
// look at; the test checks that the frame is not blank and that the controls drew where they are.

#include "engine/platform/files.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/accept_dialog.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/button_group.hpp"
#include "engine/ui/check_box.hpp"
#include "engine/ui/color_picker_button.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/nine_patch_rect.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/popup_menu.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/separator.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/spin_box.hpp"
#include "engine/ui/tab_container.hpp"
#include "engine/ui/texture_button.hpp"
#include "engine/ui/texture_rect.hpp"
#include "engine/ui/window.hpp"
#include "ui_test_kit.hpp"

#include <filesystem>
#include <set>

using namespace engine;

namespace {

// Gives the gallery a texture either way, so the test also runs where the content folder is
// absent.
TextureRef icon(const char* res, Color fallback) {
    if (auto t = load_texture(res)) return t;
    // Without the content folder: a round badge of the same size.
    Image img(24, 24);
    // The centre of 24 pixels is 11.5, and 110 is the squared radius, about 10.5. In row 11, x = 2
    // gives 90.25 + 0.25 and is set, while x = 1 gives 110.25 + 0.25 and stays as it was, so the
    // badge is 20 pixels across.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x - 11.5f) * (x - 11.5f) + (y - 11.5f) * (y - 11.5f) < 110) img.set_pixel(x, y, fallback);
    return texture_from_image(img);
}

// Returns the inner box and not the panel, so what the caller adds lines up under the title and
// its separator.
Control* section(VBoxContainer* col, const std::string& title) {
    auto* panel = col->add<PanelContainer>();
    auto* box = panel->add<VBoxContainer>();
    box->set_separation(6);
    auto* head = box->add<Label>(title);
    head->add_theme_font_override("font", FontStyle::Bold);
    head->add_theme_color_override("font_color", Color { 0.96f, 0.76f, 0.32f, 1 });
    box->add<HSeparator>();
    return box;
}

struct GalleryTest : ui_test::UiFixture {
    GalleryTest() {
        // The second folder lies under the system's temporary directory, so what is written there
        // stays out of the source tree.
        files::init({ VANDOR_SOURCE_DIR,
                      (std::filesystem::temp_directory_path() / "vandor_ui_gallery_user").string() });
        // The same size as the headless renderer below, so that a control's position can be used
        // directly as a pixel position in the picture.
        viewport().set_size({ 1280, 820 });
    }
};

// Builds the controls, runs a frame to lay them out, puts a few into their states by pointer and
// keyboard, then renders once and samples the pixels. The states must be set before draw_frame,
// because the later checks compare that one picture with the controls as they stand.
TEST_F(GalleryTest, EveryControlRendersToPng) {
    auto* bg = add<ColorRect>(Color { 0.16f, 0.22f, 0.18f, 1 });
    bg->set_full_rect();
    // Keeps the backdrop, which covers the whole viewport, out of the pointer's way.
    bg->set_mouse_filter(MouseFilter::Ignore);
    // The raw pointer is good for as long as the callback can run, since the control holds the
    // callback itself.
    bg->on_draw = [bg](Canvas& c) {
        // A checker of grass tones stands in for the world behind the interface.
        for (float y = 0; y < bg->size().y; y += 32)
            for (float x = 0; x < bg->size().x; x += 32)
                if ((int(x / 32) + int(y / 32)) % 2) c.draw_rect({ x, y, 32, 32 }, { 0.19f, 0.26f, 0.2f, 1 });
    };
    auto bag = icon("res://assets/UI/icons/icon_bag.png", { 0.8f, 0.6f, 0.3f, 1 });
    auto gear = icon("res://assets/UI/icons/icon_settings_gear.png", { 0.7f, 0.7f, 0.75f, 1 });

    auto* margin = add<MarginContainer>();
    margin->set_full_rect();
    margin->set_margins(12, 12, 12, 12);
    auto* cols = margin->add<HBoxContainer>();
    cols->set_separation(12);
    std::vector<VBoxContainer*> col;
    // Four columns share 1280 - 24 of margins - 36 of gaps = 1220, so 305 each if their contents
    // fit. The sections fill the first three; the fourth, from x = 12 + 3 * 317 = 963, stays empty
    // for the windows and the menu.
    for (int i = 0; i < 4; ++i) {
        auto* c = cols->add<VBoxContainer>();
        c->set_separation(10);
        c->set_h_size_flags(SizeFlags::EXPAND_FILL);
        col.push_back(c);
    }

    // Buttons in their states.
    auto* b = section(col[0], "Botões");
    auto* row = b->add<HBoxContainer>();
    auto* normal = row->add<Button>("Normal");
    auto* hover = row->add<Button>("Hover");
    auto* pressed = row->add<Button>("Pressed");
    // As a toggle it can stay down with no pointer on it, which lets the picture show the pressed
    // style beside the hovered button.
    pressed->set_toggle_mode(true);
    pressed->set_pressed(true);
    auto* row2 = b->add<HBoxContainer>();
    auto* dis = row2->add<Button>("Disabled");
    dis->set_disabled(true);
    auto* focused = row2->add<Button>("Focus");
    row2->add<Button>("Flat")->set_flat(true);
    auto* row3 = b->add<HBoxContainer>();
    auto* with_icon = row3->add<Button>("Mochila");
    with_icon->set_icon(bag);
    // The fallback badge is 24 wide, so this limit makes it smaller than its texture.
    with_icon->add_theme_constant_override("icon_max_width", 20);
    auto* tb = row3->add<TextureButton>();
    tb->set_texture_normal(gear);
    tb->set_tooltip_text("Configurações");
    auto* cpb = row3->add<ColorPickerButton>(Color { 0.2f, 0.6f, 0.9f, 1 });
    cpb->set_text("Cor");
    auto* checks = b->add<GridContainer>();
    checks->set_columns(2);
    checks->add<CheckBox>("Som ON");
    checks->add<CheckBox>("Mostrar nomes")->set_pressed(true);
    // Sharing one group makes these two exclusive: the first starts chosen and the second stays
    // off. The other check boxes are independent.
    auto group = std::make_shared<ButtonGroup>();
    auto* r1 = checks->add<CheckBox>("Produção");
    r1->set_button_group(group);
    r1->set_pressed(true);
    checks->add<CheckBox>("Dev local")->set_button_group(group);
    checks->add<CheckButton>("Vsync");
    checks->add<CheckButton>("Tela cheia")->set_pressed(true);
    auto* opt = b->add<OptionButton>();
    for (auto* s : { "Gladiador", "Arqueiro", "Mago" })
        opt->add_item(s);
    opt->select(1);

    // Text
    auto* t = section(col[0], "Texto");
    t->add<Label>("Esquerda");
    auto* mid = t->add<Label>("Centro");
    mid->set_horizontal_alignment(HAlign::Center);
    auto* right = t->add<Label>("Direita");
    right->set_horizontal_alignment(HAlign::Right);
    auto* wrap = t->add<Label>("Um texto longo que quebra em palavras para caber na largura do painel.");
    wrap->set_autowrap(true);
    auto* ell = t->add<Label>("Um texto que não cabe e termina com reticências no fim da linha");
    ell->set_text_overrun(TextOverrun::Ellipsis);
    auto* outl = t->add<Label>("Contorno e sombra");
    outl->add_theme_constant_override("outline_size", 2);
    outl->add_theme_font_size_override("font_size", 18);
    outl->add_theme_color_override("font_shadow_color", Color { 0, 0, 0, 0.8f });
    outl->add_theme_constant_override("shadow_offset_y", 2);

    // Fields
    auto* f = section(col[1], "Campos");
    f->add<LineEdit>("Usuário");
    auto* user = f->add<LineEdit>("Usuário");
    user->set_text("jogador_ação");
    auto* pass = f->add<LineEdit>("Senha");
    pass->set_secret(true);
    pass->set_text("segredo");
    auto* sel = f->add<LineEdit>();
    sel->set_text("selecionado");
    auto* spin = f->add<SpinBox>();
    // The limit is raised before the value is set, so that 120 lies within the range when it
    // arrives.
    spin->set_max(500);
    spin->set_value(120);
    spin->set_suffix("ouro");
    auto* ro = f->add<LineEdit>();
    ro->set_text("somente leitura");
    ro->set_editable(false);

    auto* r = section(col[1], "Valores");
    auto* hp = r->add<ProgressBar>();
    hp->set_value(72);
    auto* mp = r->add<ProgressBar>();
    mp->set_value(40);
    mp->set_text("40 / 100");
    auto blue = make_flat_style({ 0.25f, 0.45f, 0.9f, 1 }, 3, 0, Color::transparent(), 0);
    // The override holds for this bar alone; the one above keeps the theme's fill, so the two can
    // be told apart.
    mp->add_theme_stylebox_override("fill", blue);
    auto* xp = r->add<ProgressBar>();
    xp->set_show_percentage(false);
    xp->set_value(55);
    // A zero width leaves the width to the container, and only the height is asked for. The bar
    // can be this thin because it shows no text.
    xp->set_custom_minimum_size({ 0, 8 });
    auto* sl = r->add<HSlider>();
    sl->set_value(65);
    auto* srow = r->add<HBoxContainer>();
    auto* vs = srow->add<VSlider>();
    vs->set_value(30);
    vs->set_custom_minimum_size({ 0, 70 });
    auto* swatches = srow->add<GridContainer>();
    swatches->set_columns(4);
    // Red climbs from 0.2 to 0.9 while blue falls from 0.9 to 0.2, giving eight different colours
    // in two rows of four.
    for (int i = 0; i < 8; ++i) {
        auto* sw =
            swatches->add<ColorRect>(Color { 0.2f + 0.1f * float(i), 0.5f, 0.9f - 0.1f * float(i), 1 });
        sw->set_custom_minimum_size({ 22, 22 });
    }
    auto* np = srow->add<NinePatchRect>();
    {
        Image img(12, 12, Color { 0.5f, 0.35f, 0.2f, 1 });
        // A 6 by 6 centre inside a 12 by 12 image leaves a border of 3, the same as the patch
        // margin. The two must agree, or part of the border would be stretched with the middle.
        img.fill_rect(3, 3, 6, 6, Color { 0.85f, 0.7f, 0.45f, 1 });
        np->set_texture(texture_from_image(img));
        np->set_patch_margin_all(3);
        np->set_custom_minimum_size({ 70, 40 });
    }
    auto* tr = srow->add<TextureRect>(bag);
    tr->set_expand(true);
    tr->set_stretch_mode(StretchMode::KeepAspectCentered);
    tr->set_custom_minimum_size({ 40, 40 });

    // Lists and rich text
    auto* l = section(col[2], "Chat");
    auto* chat = l->add<RichTextLabel>();
    chat->set_custom_minimum_size({ 0, 130 });
    chat->set_scroll_following(true);
    chat->add_line("[color=#ffd54f][b]Sistema:[/b][/color] Bem-vindo a Vandor!");
    // Only the name is meant as markup. The message is escaped, so its [b] tags appear as typed
    // instead of turning the word bold.
    chat->add_line("[url=Bob]Bob[/url]: " + RichTextLabel::escape("olá [b]todos[/b]"));
    chat->add_line("[i]Você recebeu 12 de ouro.[/i]");
    chat->add_line("[color=#ff6b6b]Você foi atingido por 8 de dano.[/color]");
    chat->add_line("[center][font_size=16][b]Nível 5![/b][/font_size][/center]");
    chat->add_line("[u]sublinhado[/u] e [color=cyan]ciano[/color]");
    auto* list = l->add<ItemList>();
    list->set_custom_minimum_size({ 0, 120 });
    for (auto* s : { "Espada curta", "Arco longo", "Poção de vida", "Capacete de ferro", "Botas" })
        list->add_item(s, bag);
    list->set_fixed_icon_size({ 18, 18 });
    list->select(2);
    list->set_item_disabled(4, true);

    auto* tabs = col[2]->add<TabContainer>();
    tabs->set_custom_minimum_size({ 0, 150 });
    auto* page1 = tabs->add<ScrollContainer>();
    page1->set_name("Itens");
    auto* inner = page1->add<VBoxContainer>();
    inner->set_h_size_flags(SizeFlags::EXPAND_FILL);
    for (int i = 0; i < 12; ++i)
        inner->add<Label>("Linha " + std::to_string(i + 1));
    tabs->add<Label>("Página 2")->set_name("Magias");
    tabs->add<Label>("Página 3")->set_name("Status");

    // Windows
    auto* win = add<Window>("Configurações");
    auto* wbox = win->add<VBoxContainer>();
    wbox->add<Label>("Volume");
    wbox->add<HSlider>()->set_value(80);
    wbox->add<CheckBox>("Mudo");
    auto* wbtn = wbox->add<HBoxContainer>();
    wbtn->set_alignment(BoxAlignment::End);
    wbtn->add<Button>("Fechar");
    win->set_resizable(true);
    // Placed by hand in the free fourth column: x runs from 965 to 1255, and the window's y
    // 20..230 ends above the dialog's 250..400 and the menu at 440.
    win->popup({ { 965, 20 }, { 290, 210 } });

    auto* dlg = add<ConfirmationDialog>();
    // An exclusive dialog would take the pointer and the keys, and the hover and the menu keys
    // below would not arrive.
    dlg->set_exclusive(false);
    dlg->set_title("Servidor indisponível");
    dlg->set_text("O servidor está indisponível no momento.\nDeseja tentar novamente?");
    dlg->set_ok_button_text("Tentar novamente");
    dlg->popup({ { 965, 250 }, { 290, 150 } });

    auto* menu = add<PopupMenu>();
    menu->add_item("Usar", 1);
    menu->add_item("Equipar", 2);
    menu->add_separator();
    menu->add_item("Largar", 3);
    menu->set_item_disabled(3, true);
    menu->add_check_item("Travar", 4);
    menu->set_item_checked(5, true);
    // The layout must exist before the pointer is sent to centre(hover), which is worked out from
    // the button's place.
    frame();
    // Shown in place rather than opened as a popup, so that the pointer can hover a button too.
    menu->show();
    // No popup call gives the menu a size here, so it takes the smallest one that holds its
    // entries.
    menu->set_size(menu->combined_minimum_size());
    menu->set_global_position({ 1000, 440 });
    // The menu needs the focus to receive the two Down keys. The first lands on entry 0 and the
    // second on entry 1, which is checked after rendering.
    menu->grab_focus();
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    // Comes after the Down keys, which would otherwise go to this button. The menu keeps its
    // highlighted entry although it loses the focus.
    focused->grab_focus();
    move(centre(hover));
    frame();

    auto renderer = Renderer::create_headless(1280, 820);
    // Stops the test here, since the lines below use the renderer through the pointer.
    ASSERT_NE(renderer, nullptr);
    renderer->draw_frame(tree);
    Image img = renderer->read_pixels();
    ASSERT_EQ(img.width(), 1280);
    const std::string path = (std::filesystem::path(VANDOR_ARTIFACTS_DIR) / "ui_gallery.png").string();
    EXPECT_TRUE(renderer->save_png(path));

    // Every third pixel both ways gives 427 * 274 = 116998 samples, plenty to tell a drawn gallery
    // from a blank or nearly plain frame.
    std::set<uint32_t> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            colours.insert(img.get_pixel_rgba8(x, y));
    EXPECT_GT(colours.size(), 200u) << "a gallery of controls has many colours";

    // The pressed toggle draws its pressed style, the disabled one its own, and they differ.
    auto px = [&](Control* c) { return img.get_pixel_rgba8(int(centre(c).x), int(at(c, { 3, 3 }).y)); };
    // The samples lie at mid width, three units below the top edge, so they compare the buttons'
    // backgrounds rather than their captions.
    EXPECT_NE(px(pressed), px(normal));
    EXPECT_NE(px(dis), px(normal));
    EXPECT_NE(px(hover), px(normal));
    // Should a pixel check fail, these tell whether the control was in the wrong state or was in
    // the right one and drew it wrongly.
    EXPECT_EQ(normal->draw_mode(), BaseButton::DrawMode::Normal);
    EXPECT_EQ(hover->draw_mode(), BaseButton::DrawMode::Hover);
    EXPECT_EQ(menu->hovered_item(), 1);
    EXPECT_TRUE(focused->has_focus());
    auto edge = [&](Control* c) { return img.get_pixel_rgba8(int(centre(c).x), int(at(c, { 0, 0.5f }).y)); };
    // Sampled half a unit below the top, in the outermost row of the button, because the ring runs
    // along the edge and would be missed further in.
    EXPECT_NE(edge(focused), edge(normal)) << "the focus ring";
}

} // namespace
