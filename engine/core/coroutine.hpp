#pragma once
// The coroutine types from whichever header the standard library has: <coroutine>, or the
// <experimental/coroutine> of the libc++ that the web build's Emscripten ships (clang takes
// either). Code names them through engine:: so the same source builds for both; include
// engine/core/task.hpp rather than this header.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
} // namespace engine
#else
#include <experimental/coroutine>
namespace engine {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace engine
#endif
