/*
 * Passes each line to battle_log_message's listeners and keeps no copy.
 */
#include "client/services/battle_log.hpp"

#include "client/services/events.hpp"
#include "client/services/services.hpp"

namespace vandor {

void battle_log(const std::string& line) { events().battle_log_message.emit(line); }

} // namespace vandor
