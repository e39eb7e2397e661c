#include "tools/artgen/contact_sheet.hpp"

#include "tools/artgen/palette.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

namespace artgen {

namespace fs = std::filesystem;

namespace {

// 3 by 5 letters for the labels.
const char* glyph(char c) {
    static const std::map<char, const char*> g {
        { 'a', "010101111101101" }, { 'b', "110101110101110" }, { 'c', "011100100100011" }, { 'd', "110101101101110" },
        { 'e', "111100110100111" }, { 'f', "111100110100100" }, { 'g', "011100101101011" }, { 'h', "101101111101101" },
        { 'i', "111010010010111" }, { 'j', "001001001101010" }, { 'k', "101101110101101" }, { 'l', "100100100100111" },
        { 'm', "101111111101101" }, { 'n', "110101101101101" }, { 'o', "010101101101010" }, { 'p', "110101110100100" },
        { 'q', "010101101110011" }, { 'r', "110101110101101" }, { 's', "011100010001110" }, { 't', "111010010010010" },
        { 'u', "101101101101111" }, { 'v', "101101101101010" }, { 'w', "101101111111101" }, { 'x', "101101010101101" },
        { 'y', "101101010010010" }, { 'z', "111001010100111" }, { '0', "111101101101111" }, { '1', "010110010010111" },
        { '2', "110001010100111" }, { '3', "110001010001110" }, { '4', "101101111001001" }, { '5', "111100110001110" },
        { '6', "011100111101111" }, { '7', "111001010010010" }, { '8', "111101111101111" }, { '9', "111101111001110" },
        { '_', "000000000000111" }, { '-', "000000111000000" }, { '.', "000000000000010" }, { '/', "001001010100100" },
    };
    auto it = g.find(c);
    return it == g.end() ? nullptr : it->second;
}

void label(Image& img, int x, int y, const std::string& text, Rgba c) {
    for (char ch : text) {
        char l = char(std::tolower(static_cast<unsigned char>(ch)));
        if (const char* bits = glyph(l))
            for (int i = 0; i < 15; ++i)
                if (bits[i] == '1') img.set(x + i % 3, y + i / 3, c);
        x += 4;
    }
}

struct Tile {
    Image img;
    std::string caption;
};

// Enlarges a picture to four times its world size, with frame lines for sheets.
Tile present(const AssetEntry& e, const Image& src) {
    int zoom = std::max(1, 4 / std::max(1, e.art_scale));
    Image big = src.scaled(zoom);
    if (e.hframes > 1 || e.vframes > 1) {
        int fw = big.w() / std::max(1, e.hframes), fh = big.h() / std::max(1, e.vframes);
        Image grid(big.w() + e.hframes - 1, big.h() + e.vframes - 1, rgb(0x40304c));
        for (int r = 0; r < e.vframes; ++r)
            for (int c = 0; c < e.hframes; ++c) grid.blit_part(big, c * fw, r * fh, fw, fh, c * (fw + 1), r * (fh + 1));
        big = grid;
    }
    return { big, e.path.substr(7) + " " + std::to_string(src.w()) + "x" + std::to_string(src.h()) };
}

// Checkerboard behind the pictures so transparency shows.
Image checker(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.set(x, y, ((x / 8 + y / 8) % 2) ? rgb(0x3a3a44) : rgb(0x30303a));
    return img;
}

// Flow layout, row by row; a new page starts when one grows past `max_h`.
std::vector<Image> pages(const std::vector<Tile>& tiles, int width, int max_h) {
    struct Placed {
        int page, x, y;
    };
    std::vector<Placed> at;
    std::vector<int> heights;
    int pg = 0, x = 8, y = 8, row_h = 0;
    for (const Tile& t : tiles) {
        int w = std::max(t.img.w(), int(t.caption.size()) * 4), h = t.img.h() + 10;
        if (x + w > width - 8 && x > 8) {
            x = 8;
            y += row_h + 10;
            row_h = 0;
        }
        if (y + h > max_h && y > 8) {
            heights.push_back(y);
            ++pg;
            x = 8;
            y = 8;
            row_h = 0;
        }
        at.push_back({ pg, x, y });
        x += w + 12;
        row_h = std::max(row_h, h);
    }
    heights.push_back(y + row_h + 8);
    std::vector<Image> out;
    for (int h : heights) out.emplace_back(width, h + 8, rgb(0x1c1c24));
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles[i];
        Image& img = out[size_t(at[i].page)];
        img.blit(checker(t.img.w(), t.img.h()), at[i].x, at[i].y + 8);
        img.blit(t.img, at[i].x, at[i].y + 8);
        label(img, at[i].x, at[i].y, t.caption, pal::BONE_L);
    }
    return out;
}

} // namespace

int write_contact_sheets(const std::vector<AssetEntry>& entries, const std::string& content_dir,
                         const std::string& out_dir) {
    std::map<std::string, std::vector<Tile>> groups;
    for (const AssetEntry& e : entries) {
        Image src = Image::load_png((fs::path(content_dir) / e.path).string());
        if (src.w() == 0) {
            Image missing(64, 16, pal::RED_D);
            groups[e.group].push_back({ missing, e.path.substr(7) + " missing" });
            continue;
        }
        if (e.group == "tiles" && e.hframes > 1) {
            // The atlas: each tile on its own at 4x with its id.
            int tw = src.w() / e.hframes;
            for (int id = 0; id < e.hframes; ++id) {
                Image t(tw, src.h());
                t.blit_part(src, id * tw, 0, tw, src.h(), 0, 0);
                groups[e.group].push_back({ t.scaled(4), std::to_string(id) });
                // The same tile repeated 3 by 3, so seams between neighbours show.
                Image rep(tw * 3, src.h() * 3);
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i) rep.blit(t, i * tw, j * src.h());
                groups["tiling"].push_back({ rep.scaled(2), std::to_string(id) });
            }
            continue;
        }
        groups[e.group].push_back(present(e, src));
    }
    std::error_code ec;
    fs::create_directories(out_dir, ec);
    int pages = 0;
    for (auto& [name, tiles] : groups) {
        int width = name == "tiles" ? 16 * 76 + 8 : (name == "tiling" ? 12 * 108 + 8 : 2400);
        std::vector<Image> imgs = artgen::pages(tiles, width, 1400);
        for (size_t i = 0; i < imgs.size(); ++i) {
            std::string file = "contact_" + name + (imgs.size() > 1 ? "_" + std::to_string(i + 1) : "") + ".png";
            if (imgs[i].save_png((fs::path(out_dir) / file).string())) ++pages;
        }
    }
    return pages;
}

} // namespace artgen
