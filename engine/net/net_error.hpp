#pragma once
// Error numbers of the network clients. 0 is success; the rest say why a call was refused
// or why a started connection or request failed.

namespace engine {

enum NetError : int {
    NET_OK = 0,
    NET_ERR_BAD_ADDRESS = 1, // malformed address, unknown scheme, or an address not allowed
    NET_ERR_BUSY = 2,        // a connection or request is already under way
    NET_ERR_NOT_OPEN = 3,    // the connection is not open
    NET_ERR_TOO_LARGE = 4,   // the frame is bigger than the outbound buffer
    NET_ERR_BUFFER_FULL = 5, // the outbound buffer has no room for the frame now
    NET_ERR_QUEUE_FULL = 6,  // too many frames wait already
    NET_ERR_TLS = 7,         // the TLS context could not be set up (CA file unreadable ...)
    NET_ERR_FILE = 8,        // the download's file could not be opened
    NET_ERR_INTERNAL = 9,    // the underlying library refused to start
};

// A short English name for log lines ("bad address", "busy" ...).
const char* net_error_name(int err);

} // namespace engine
