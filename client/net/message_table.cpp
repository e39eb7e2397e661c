/*
 * Keeps one handler per message type and runs it when a message of that type arrives. Both forms
 * of on() wrap the handler in an Entry and go through add(), which settles duplicates. An entry
 * whose owner has died may stay in the map until dispatch(), a replacement or a removal clears it,
 * so lookups must test live() as well as presence.
 */
#include "client/net/message_table.hpp"

#include "engine/core/log.hpp"

#include <fmt/printf.h>

namespace vandor {

void MessageTable::add(std::string_view type, Entry entry) {
    if (type.empty()) {
        engine::log::error("MessageTable: handler sem tipo de mensagem ignorado");
        return;
    }
    auto it = _handlers.find(type);
    if (it == _handlers.end()) {
        _handlers.emplace(std::string(type), std::move(entry));
        return;
    }
    // Two tokens belong to the same owner when neither orders before the other; this compares
    // ownership and still works once a token has expired. Two ownerless entries also match, so
    // replacing one with the other logs nothing.
    const bool same_owner = it->second.owned == entry.owned && !it->second.owner.owner_before(entry.owner) &&
                            !entry.owner.owner_before(it->second.owner);
    if (it->second.live() && !same_owner)
        engine::log::warn(
            fmt::sprintf("MessageTable: '%s' já tinha um handler; substituído", std::string(type)));
    it->second = std::move(entry);
}

void MessageTable::on(std::string_view type, const engine::Lifetime& owner, Handler fn) {
    add(type, Entry { owner.life_token(), true, std::make_shared<const Handler>(std::move(fn)) });
}

void MessageTable::on(std::string_view type, Handler fn) {
    add(type, Entry { {}, false, std::make_shared<const Handler>(std::move(fn)) });
}

void MessageTable::remove(std::string_view type) {
    auto it = _handlers.find(type);
    if (it != _handlers.end()) _handlers.erase(it);
}

// Ownerless entries fail the owned test and stay, whichever owner is passed.
void MessageTable::remove(const engine::Lifetime& owner) {
    const auto token = owner.life_token();
    std::erase_if(_handlers, [&](const auto& kv) {
        const Entry& e = kv.second;
        return e.owned && !e.owner.owner_before(token) && !token.owner_before(e.owner);
    });
}

bool MessageTable::dispatch(const engine::Record& msg) {
    if (!msg.is_object()) return false;
    auto t = msg.find("type");
    if (t == msg.end() || !t->is_string()) return false;
    const std::string& type = t->get_ref<const std::string&>();
    auto it = _handlers.find(type);
    if (it == _handlers.end()) return false;
    if (!it->second.live()) {
        _handlers.erase(it);
        return false;
    }
    // This copy keeps the function alive while it runs, even if the handler erases or replaces its
    // own entry; after the call, `it` may be invalid.
    std::shared_ptr<const Handler> fn = it->second.fn;
    // A message the handler cannot take (a field of a type it did not expect, a value out of
    // range) costs that message only (the handler may have removed itself, so the entry is not
    // read again): it is logged by type and dropped, and the game goes on.
    try {
        (*fn)(msg);
    } catch (const std::exception& e) {
        engine::log::error(fmt::sprintf("MessageTable: mensagem '%s' descartada: %s", type, e.what()));
    } catch (...) {
        engine::log::error(fmt::sprintf("MessageTable: mensagem '%s' descartada", type));
    }
    // True means a live handler was found and called, even if it threw.
    return true;
}

bool MessageTable::handles(std::string_view type) const {
    auto it = _handlers.find(type);
    return it != _handlers.end() && it->second.live();
}

std::vector<std::string> MessageTable::types() const {
    std::vector<std::string> out;
    out.reserve(_handlers.size());
    for (const auto& [type, e] : _handlers)
        if (e.live()) out.push_back(type);
    return out;
}

} // namespace vandor
