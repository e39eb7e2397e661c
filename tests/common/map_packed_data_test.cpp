#include "common/map_files.hpp"
#include "common/map_packed_data.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vandor {
// The embedding step run on tests/common/fixtures/packed (see common/CMakeLists.txt).
const std::vector<std::pair<std::string_view, std::string_view>>& fixture_texts();
} // namespace vandor

using namespace vandor;

namespace {

const std::filesystem::path SOURCE = VANDOR_SOURCE_DIR;

std::optional<std::string> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(MapPackedData, EmbeddingKeepsEveryByteOfTheFiles) {
    const auto& texts = fixture_texts();
    ASSERT_EQ(texts.size(), 2u); // the fixture files, in name order
    EXPECT_EQ(texts[0].first, "ring_crlf");
    EXPECT_EQ(texts[1].first, "single_digits");
    for (const auto& [name, text] : texts) {
        auto file = read_file(SOURCE / "tests/common/fixtures/packed" / (std::string(name) + ".txt"));
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(text, *file) << name;
    }
    // And they read as the files do: carriage returns, blank lines, spaces and UTF-8 intact.
    TileGrid ring = parse_text_map(texts[0].second);
    EXPECT_EQ(ring.w, 5);
    EXPECT_EQ(ring.h, 4);
    EXPECT_EQ(ring.at(3, 1), T_STAIR_DOWN);
    EXPECT_EQ(ring.at(3, 2), T_VOID); // the short row, padded
    TileGrid digits = parse_text_map(texts[1].second);
    EXPECT_EQ(digits.w, 4);
    EXPECT_EQ(digits.at(1, 1), 0); // "é" is one cell
    EXPECT_EQ(digits.at(2, 1), 2);
}

TEST(MapPackedData, BuiltInGridsAreTheCommittedTextMaps) {
    // Each fixed map has a built-in grid exactly when its text file is committed, and the grid
    // is what the file reads as.
    for (std::string_view key : MapPackedData::KEYS) {
        auto file = read_file(SOURCE / "data/maps" / (std::string(key) + ".txt"));
        const TileGrid* packed = MapPackedData::tiles(key);
        if (!file) {
            EXPECT_EQ(packed, nullptr) << key;
            continue;
        }
        ASSERT_NE(packed, nullptr) << key << ": data/maps/" << key << ".txt is not compiled in";
        EXPECT_EQ(*packed, parse_text_map(*file)) << key << " differs from its file: rebuild";
        EXPECT_FALSE(packed->empty()) << key;
    }
    EXPECT_EQ(MapPackedData::tiles("world_floor0"), nullptr);
    EXPECT_EQ(MapPackedData::tiles(""), nullptr);
    EXPECT_EQ(MapPackedData::tiles(packed_key_for("maps/mapa_inexistente.txt")), nullptr);
}
