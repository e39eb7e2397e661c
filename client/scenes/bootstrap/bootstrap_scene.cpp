/*
 * Builds a status line, a progress bar and an action button, then either leaves for the login
 * screen or runs the update check. From there the checker's signals drive the screen: an outcome
 * changes the text, the bar or the button, or leads to go_to_login(). More than one signal can ask
 * to leave in the same run, so _leaving lets only the first request change the screen.
 */
#include "client/scenes/bootstrap/bootstrap_scene.hpp"

#include "client/scenes/bootstrap/update_checker.hpp"
#include "client/services/bootstrap.hpp"
#include "client/services/screens.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"
#include "engine/platform/os.hpp"
#include "engine/render/canvas.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/progress_bar.hpp"

namespace vandor {
namespace {

// Null both when there is no tree and when the node of that name is not a Bootstrap; ready()
// treats either case as having no checker.
Bootstrap* find_bootstrap(engine::SceneTree* tree) {
    return tree ? dynamic_cast<Bootstrap*>(tree->root().find_child("Bootstrap")) : nullptr;
}

// The callback is taken by value so that the coroutine keeps its own copy across the wait; a
// reference would dangle once go_to_login_after() had returned.
engine::Task leave_later(BootstrapScene* self, double seconds, std::function<void()> go) {
    co_await engine::seconds(seconds);
    (void)self;
    go();
}

} // namespace

BootstrapScene::BootstrapScene()
    : engine::Control("BootstrapScene") {}

const std::string& BootstrapScene::status_text() const {
    // The method returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    return _status ? _status->text() : none;
}

void BootstrapScene::ready() {
    set_full_rect();
    on_draw = [this](engine::Canvas& c) { draw_background(c); };

    auto* center = add<engine::CenterContainer>();
    center->set_full_rect();
    auto* column = center->add<engine::VBoxContainer>();
    column->add_theme_constant_override("separation", 16);
    column->set_custom_minimum_size({ 420, 0 });

    auto* status = column->add<engine::Label>();
    status->set_name("Status");
    status->set_horizontal_alignment(engine::HAlign::Center);
    status->add_theme_font_size_override("font_size", 20);
    _status.reset(status);

    auto* bar = column->add<engine::ProgressBar>();
    bar->set_name("Progress");
    bar->set_step(0);
    bar->set_min(0);
    bar->set_max(100);
    bar->set_value(0);
    bar->set_custom_minimum_size({ 420, 22 });
    bar->set_visible(false);
    _bar.reset(bar);

    auto* button = column->add<engine::Button>();
    button->set_name("Action");
    button->set_custom_minimum_size({ 200, 44 });
    button->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    button->set_visible(false);
    _button.reset(button);

    Bootstrap* boot = find_bootstrap(tree());
    UpdateChecker* checker = boot ? boot->get_checker() : nullptr;
    if (!Bootstrap::is_android() || !checker) {
        go_to_login();
        return;
    }
    show_status("Verificando atualizações...");
    // Connecting comes before check(), which can emit offline before it returns; in the other
    // order that signal would be lost and the screen would stay on its first text.
    listen(*checker);
    checker->check();
}

void BootstrapScene::listen(UpdateChecker& checker) {
    checker.up_to_date.connect(*this, [this] { go_to_login(); });
    checker.offline.connect(*this, [this] {
        show_status("Sem conexão de atualização. Iniciando...");
        go_to_login_after(0.4);
    });
    checker.shell_outdated.connect(*this, [this](const std::string& url) {
        show_status("Atualização obrigatória.\nBaixe a nova versão do app para continuar.");
        _update_url = url;
        _button->set_text("Atualizar");
        _button->set_visible(true);
        // shell_outdated and download_done share this button, so the old action is taken off
        // first; otherwise one press could run two.
        _button->pressed.disconnect(*this);
        _button->pressed.connect(*this, [this] {
            // Only a secure address is handed to the system's handler.
            if (_update_url.rfind("https://", 0) == 0) engine::os::shell_open(_update_url);
        });
    });
    // The checker goes on downloading an optional pack by itself, so the player needn't wait here.
    checker.optional_update.connect(*this, [this] { go_to_login(); });
    checker.must_update.connect(*this, [this] {
        show_status("Baixando atualização obrigatória...");
        _bar->set_value(0);
        _bar->set_visible(true);
    });
    checker.download_progress.connect(*this, [this](double pct) { _bar->set_value(pct); });
    checker.download_done.connect(*this, [this](bool restart_required) {
        // The flag is false for an optional pack, which needs no word from this screen.
        if (!restart_required) return;
        show_status("Atualização pronta!\nToque para reiniciar o app.");
        _bar->set_visible(false);
        _button->set_text("Reiniciar");
        _button->set_visible(true);
        _button->pressed.disconnect(*this);
        _button->pressed.connect(*this, [] { engine::os::request_quit(); });
    });
    checker.download_failed.connect(*this, [this] {
        show_status("Falha ao atualizar. Iniciando mesmo assim...");
        go_to_login_after(0.6);
    });
}

void BootstrapScene::show_status(const std::string& text) {
    if (_status) _status->set_text(text);
}

void BootstrapScene::go_to_login() {
    // Delayed calls can arrive when another signal has already started the change, or when the
    // node has no tree.
    if (_leaving || !tree()) return;
    _leaving = true;
    change_screen(*tree(), Screen::Login);
}

void BootstrapScene::go_to_login_after(double seconds) {
    start_task(leave_later(this, seconds, [this] { go_to_login(); }));
}

void BootstrapScene::draw_background(engine::Canvas& canvas) {
    canvas.draw_rect({ {}, size() }, engine::Color::rgb8(18, 20, 28));
}

} // namespace vandor
