/*
 * Maps an error number to a fixed English string through one switch; a number outside the enum
 * falls past it to "unknown error", so the result is not null and needs no freeing.
 */
#include "engine/net/net_error.hpp"

namespace engine {

const char* net_error_name(int err) {
    switch (err) {
    case NET_OK:
        return "ok";
    case NET_ERR_BAD_ADDRESS:
        return "bad address";
    case NET_ERR_BUSY:
        return "busy";
    case NET_ERR_NOT_OPEN:
        return "not open";
    case NET_ERR_TOO_LARGE:
        return "too large";
    case NET_ERR_BUFFER_FULL:
        return "buffer full";
    case NET_ERR_QUEUE_FULL:
        return "queue full";
    case NET_ERR_TLS:
        return "TLS setup failed";
    case NET_ERR_FILE:
        return "file error";
    case NET_ERR_INTERNAL:
        return "internal error";
    }
    return "unknown error";
}

} // namespace engine
