#pragma once
// One client's WebSocket on the network threads: admission against the connection limits,
// the HTTP upgrade on /ws, the time limits of each phase, the frame limits, the read loop, an
// ordered and bounded write queue, and the close. Pings are answered here at once; every other
// message goes to the connection's ClientSession.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>

namespace server {

struct ServerContext;

// Takes over an accepted socket: closes it at once when a connection limit is reached,
// otherwise runs it until either side closes.
void admit_connection(boost::asio::ip::tcp::socket socket, ServerContext& ctx,
                      boost::asio::thread_pool& workers);

} // namespace server
