// Pictures of the login screen.
#include "client/scenes/main_menu/main_menu.hpp"
#include "support/screen_harness.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using screens::Screenshots;

// Fills in the login form, switches it to registration and opens the network panel, taking a
// picture at each stop. A second test stops the server and waits for the retry dialog before
// taking its picture.
TEST_F(Screenshots, LoginScreenInBothModesAndTheNetworkPanel) {
    open_connected_menu();
    h->fill("UsernameEdit", "joão_aventureiro");
    h->fill("PasswordEdit", "segredo");
    shoot("login_mode.png");

    h->click(h->named<engine::Button>("TabRegister"));
    // With the name emptied, submitting must bring up the error label, so the picture includes it.
    h->fill("UsernameEdit", "");
    h->fill("EmailEdit", "ana@exemplo.com");
    h->click(h->named<engine::Button>("SubmitButton"));
    ASSERT_TRUE(h->label_named("ErrorLabel")->is_visible_in_tree());
    shoot("login_register_mode.png");

    h->click_button("Rede");
    shoot("login_network_panel.png");
}

TEST_F(Screenshots, LoginRetryDialog) {
    open_connected_menu();
    server.stop();
    ASSERT_TRUE(h->run_until([&] { return h->visible_dialog("Servidor indisponível") != nullptr; }));
    shoot("login_retry_dialog.png");
}
