#pragma once
// The one WebInputBridge of the run, until the services offer it beside the others.

namespace vandor {

class WebInputBridge;

WebInputBridge& web_input();
// A fresh bridge (its page answer not asked yet); tests.
void reset_web_input_for_tests();

} // namespace vandor
