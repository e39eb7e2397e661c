/*
 * Counts the frames of each message as the bytes arrive: feed() gathers a header byte by byte,
 * on_header() decodes it, and the payload is then skipped by its length. The position is kept in
 * members, so a header or payload may be split over several calls.
 */
#include "server/fragment_guard.hpp"

#include <algorithm>

namespace server {

bool FragmentCounter::feed(const unsigned char* data, size_t size) {
    while (size > 0 && !_exceeded) {
        if (_payload_left > 0) {
            const size_t k = static_cast<size_t>(std::min<uint64_t>(_payload_left, size));
            _payload_left -= k;
            data += k;
            size -= k;
            continue;
        }
        _header[_have++] = *data++;
        --size;
        if (_have == 2) {
            const unsigned len7 = _header[1] & 0x7f;
            // Header bytes 0x81 0xFE give len7 126 with the mask bit set, so _need is 2 + 2 + 4 =
            // 8.
            _need = 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0) + ((_header[1] & 0x80) ? 4 : 0);
        }
        if (_have >= 2 && _have == _need) on_header();
    }
    return !_exceeded;
}

void FragmentCounter::on_header() {
    const unsigned opcode = _header[0] & 0x0f;
    const bool fin = (_header[0] & 0x80) != 0;
    const unsigned len7 = _header[1] & 0x7f;
    uint64_t length = len7;
    if (len7 == 126) length = uint64_t { _header[2] } << 8 | _header[3];
    if (len7 == 127) {
        length = 0;
        for (int i = 2; i < 10; ++i)
            length = length << 8 | _header[i];
    }
    _payload_left = length;
    _have = 0;
    _need = 2;
    if (opcode & 0x8) return; // control frames sit between fragments and do not count
    _fragments = opcode == 0 ? _fragments + 1 : 1;
    // Tested before fin clears the count, so the last frame counts too: with _max 3, a fourth
    // frame trips it.
    if (_fragments > _max) _exceeded = true;
    if (fin) _fragments = 0;
}

// Unlike async_teardown(), this form does not go through teardown_hook().
void teardown(boost::beast::role_type role, FragmentGuard& stream, boost::system::error_code& ec) {
    boost::beast::teardown(role, stream.next_layer(), ec);
}

} // namespace server
