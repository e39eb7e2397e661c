#pragma once
// SettingsWindow: key bindings and the video, audio and interface settings in four tabs
// ("Atalhos", "Video", "Audio", "Interface"). It holds no settings of its own: each control starts
// from GameSettings when the window enters the tree and hands every change straight to it, which
// clamps, applies and saves at once, so there is no confirm step.
//
// Opening it: `parent->add<SettingsWindow>()->popup_centered();` The opener keeps no reference;
// the window frees itself on its close button or on Escape while it has the keyboard (Escape
// during a key capture cancels the capture instead; without the keyboard the interface layer's
// Escape closes it in the order of the open windows), and several may be open at once. A key
// capture takes the next key press before any control or closing node sees it, so with a
// KeyCloser for "settings" attached the settings key pressed during a capture is bound, not acted
// on.

#include "engine/core/node.hpp"
#include "engine/ui/window.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Button;
class TabContainer;
} // namespace engine

namespace vandor {

class SettingsWindow : public engine::Window {
public:
    // The remappable actions with their row labels, in row order.
    static constexpr std::array<std::pair<const char*, const char*>, 12> ACTION_LABELS { {
        { "attack", "Atacar" },
        { "spell_1", "Feitico 1" },
        { "spell_2", "Feitico 2" },
        { "spell_3", "Feitico 3" },
        { "pickup", "Pegar item" },
        { "interact", "Interagir" },
        { "bag", "Mochila" },
        { "chat", "Chat" },
        { "attrs", "Atributos" },
        { "char_swap", "Trocar Personagem" },
        { "spells", "Magias" },
        { "settings", "Configuracoes" },
    } };
    // Vertical-sync choices by mode number.
    static constexpr std::array<const char*, 4> VSYNC_LABELS { "Desligado", "Ligado", "Adaptativo",
                                                               "Mailbox (recomendado)" };

    static constexpr float WIDTH = 440;
    static constexpr float HEIGHT = 440;

    SettingsWindow();

    // The action whose key is being captured; empty when none.
    const std::string& remapping() const { return _remapping; }

protected:
    void ready() override;
    void input(engine::InputEvent& event) override;

private:
    void build();
    void build_keys_tab(engine::TabContainer& tabs);
    void build_video_tab(engine::TabContainer& tabs);
    void build_audio_tab(engine::TabContainer& tabs);
    void build_interface_tab(engine::TabContainer& tabs);

    void start_capture(const std::string& action, engine::Button* button);
    void end_capture();
    void restore_default_keys();
    void refresh_key_button(const std::string& action);

    std::string _remapping;
    engine::NodeRef<engine::Button> _remap_btn;
    std::vector<std::pair<std::string, engine::NodeRef<engine::Button>>> _key_buttons;
    bool _built { false };
};

} // namespace vandor
