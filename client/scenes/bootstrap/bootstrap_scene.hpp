#pragma once
// BootstrapScene: the first screen. Off Android it hands over to the login screen at once; on
// Android it runs the update check of Bootstrap and shows its outcome: a status line, a progress
// bar for a forced download and one action button ("Atualizar" or "Reiniciar").

#include "engine/core/node.hpp"
#include "engine/ui/control.hpp"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Label;
class ProgressBar;
class Button;
} // namespace engine

namespace vandor {

class UpdateChecker;

class BootstrapScene : public engine::Control {
public:
    BootstrapScene();

    const std::string& status_text() const;
    engine::ProgressBar* progress_bar() const { return _bar.get(); }
    engine::Button* action_button() const { return _button.get(); }

protected:
    void ready() override;

private:
    void go_to_login();
    void go_to_login_after(double seconds);
    void show_status(const std::string& text);
    void listen(UpdateChecker& checker);
    void draw_background(engine::Canvas& canvas);

    engine::NodeRef<engine::Label> _status;
    engine::NodeRef<engine::ProgressBar> _bar;
    engine::NodeRef<engine::Button> _button;
    std::string _update_url;
    bool _leaving { false };
};

} // namespace vandor
