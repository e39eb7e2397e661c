#pragma once
// Something that signal connections, tasks and weak handles can be bound to.
// When it dies, everything bound to it stops: handlers are skipped, waits are dropped.

#include <memory>

namespace engine {

class Lifetime {
public:
    Lifetime() = default;
    // A copy is a new object with a life of its own.
    Lifetime(const Lifetime&) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    ~Lifetime() = default;

    std::weak_ptr<void> life_token() const { return _token; }

protected:
    // Ends the life early (a node calls it first thing in its destructor, before its
    // subtree is torn down, so no handler sees a half-destroyed owner).
    void end_life() { _token.reset(); }

private:
    std::shared_ptr<char> _token { std::make_shared<char>() };
};

} // namespace engine
