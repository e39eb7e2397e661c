#pragma once
// One client's WebSocket on the network thread: the HTTP upgrade on /ws, the frame
// limits, the read loop and an ordered write queue. Messages go to its ClientSession.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>

namespace server {

struct ServerContext;

// Takes over an accepted socket and runs it until either side closes.
void start_ws_connection(boost::asio::ip::tcp::socket socket, ServerContext& ctx,
                         boost::asio::thread_pool& workers);

} // namespace server
