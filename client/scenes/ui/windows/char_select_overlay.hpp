#pragma once
// CharSelectOverlay: the character switch inside the game, "Trocar Personagem". It lists the
// account's characters (net_char_list), each with " Jogar", which closes the overlay and raises
// char_switch_requested with that character's id; "Cancelar" closes it and "Deslogar" closes
// it and raises logout_requested. The interface layer opens it under its fixed node name and
// frees it when it closes.

#include "engine/core/record.hpp"
#include "engine/ui/control.hpp"

namespace vandor {

class CharSelectOverlay : public engine::Control {
public:
    static constexpr const char* NODE_NAME = "CharSelectOverlay";
    // Entries listed at most; an account holds far fewer.
    static constexpr size_t MAX_ENTRIES = 64;

    CharSelectOverlay();
    void close();

protected:
    void ready() override;

private:
    void add_card(engine::Node& list, const engine::Record& entry);
};

} // namespace vandor
