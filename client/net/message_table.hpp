#pragma once
// MessageTable: the server's messages by type. Each part that handles messages registers the
// types it handles into the table of the screen it belongs to, one line each:
//
//     _messages.on("char_list", *this, &ClassSelect::_on_char_list);
//
// and the screen feeds the table from the transport while it listens:
//
//     _messages.listen(net().message_received, *this);
//
// dispatch() hands a message to the one handler of its `type`. A handler whose owner has died is
// never called (its entry goes); a message whose type has no handler, or has no text `type`, is
// ignored without a trace. A handler may register, replace or remove handlers, the running one
// included. What a handler throws is logged with the message's type and the message dropped.

#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"
#include "engine/core/signal.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vandor {

class MessageTable {
public:
    using Handler = std::function<void(const engine::Record&)>;

    MessageTable() = default;
    MessageTable(const MessageTable&) = delete;
    MessageTable& operator=(const MessageTable&) = delete;

    // The handler of `type` for as long as owner lives. One handler per type: a second
    // registration replaces the first (and is logged when the first owner still lives, since two
    // parts claiming one type is a mistake).
    void on(std::string_view type, const engine::Lifetime& owner, Handler fn);
    template <class T> void on(std::string_view type, T& owner, void (T::*fn)(const engine::Record&)) {
        on(type, owner, [&owner, fn](const engine::Record& msg) { (owner.*fn)(msg); });
    }
    // Without an owner the handler lives as long as the table.
    void on(std::string_view type, Handler fn);

    void remove(std::string_view type);
    void remove(const engine::Lifetime& owner);

    // Hands msg to the handler of its type; false when there is none.
    bool dispatch(const engine::Record& msg);

    // Dispatches everything the source emits while owner lives. The owner is the table's own
    // owner (or dies before the table does).
    void listen(engine::Signal<const engine::Record&>& source, const engine::Lifetime& owner) {
        source.connect(owner, [this](const engine::Record& msg) { dispatch(msg); });
    }

    bool handles(std::string_view type) const;
    // The types with a live handler, in alphabetical order: the table's index.
    std::vector<std::string> types() const;

private:
    struct Entry {
        std::weak_ptr<void> owner;
        bool owned { false };
        // Shared, so a handler that replaces or removes itself finishes its run.
        std::shared_ptr<const Handler> fn;

        bool live() const { return !owned || !owner.expired(); }
    };
    void add(std::string_view type, Entry entry);

    std::map<std::string, Entry, std::less<>> _handlers;
};

} // namespace vandor
