/*
 * Builds a zip archive in memory and writes it in one go. Each entry adds a header and its data to
 * one buffer and a directory record to another; a closing record then tells where the directory
 * lies.
 */
#include "zip_writer.hpp"

#include <fstream>

namespace testzip {
namespace {

// Standard zip CRC-32, one bit at a time. Subtracting the low bit from zero gives a mask of all
// ones or all zeros, which applies the polynomial without a branch. Empty data gives 0.
uint32_t crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void u16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

// Low half first, as zip expects: 0x04034b50 is written as the bytes 50 4b 03 04.
void u32(std::string& out, uint32_t v) {
    u16(out, v & 0xFFFF);
    u16(out, v >> 16);
}

} // namespace

bool write_zip(const std::string& os_path, const Entries& entries) {
    std::string body;
    std::string central;
    for (const auto& [name, data] : entries) {
        // Taken before the header is added, so it points at the header's start. After a first
        // entry with a 5-byte name and 3 bytes of data, the second starts at 30 + 5 + 3 = 38.
        const uint32_t offset = uint32_t(body.size());
        const uint32_t crc = crc32(data);
        u32(body, 0x04034b50);
        u16(body, 20);   // version needed
        u16(body, 0);    // flags
        u16(body, 0);    // stored
        u16(body, 0);    // time
        u16(body, 0x21); // date (1980-01-01)
        u32(body, crc);
        u32(body, uint32_t(data.size()));
        u32(body, uint32_t(data.size()));
        u16(body, uint32_t(name.size()));
        u16(body, 0);
        body += name;
        body += data;

        u32(central, 0x02014b50);
        u16(central, 20); // made by
        u16(central, 20);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0x21);
        u32(central, crc);
        u32(central, uint32_t(data.size()));
        u32(central, uint32_t(data.size()));
        u16(central, uint32_t(name.size()));
        u16(central, 0); // extra
        u16(central, 0); // comment
        u16(central, 0); // disk
        u16(central, 0); // internal attributes
        u32(central, 0); // external attributes
        u32(central, offset);
        central += name;
    }
    std::string eocd;
    u32(eocd, 0x06054b50);
    u16(eocd, 0);
    u16(eocd, 0);
    u16(eocd, uint32_t(entries.size()));
    u16(eocd, uint32_t(entries.size()));
    u32(eocd, uint32_t(central.size()));
    // The directory follows the body directly, so the body's size is also the directory's offset.
    u32(eocd, uint32_t(body.size()));
    u16(eocd, 0);

    std::ofstream out(os_path, std::ios::binary | std::ios::trunc);
    out << body << central << eocd;
    return bool(out);
}

} // namespace testzip
