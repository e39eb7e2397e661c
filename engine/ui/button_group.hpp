#pragma once
// ButtonGroup: toggle buttons of which at most one is pressed (radio choices, tabs).

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

#include <vector>

namespace engine {

class BaseButton;

class ButtonGroup {
public:
    // When off (the default) pressing the pressed button leaves it pressed.
    bool allow_unpress() const { return _allow_unpress; }
    void set_allow_unpress(bool on) { _allow_unpress = on; }

    BaseButton* pressed_button() const;
    std::vector<BaseButton*> buttons() const;

    Signal<BaseButton*> pressed;

private:
    friend class BaseButton;
    void add(BaseButton* b);
    void remove(BaseButton* b);

    std::vector<NodeRef<BaseButton>> _buttons;
    bool _allow_unpress { false };
};

} // namespace engine
