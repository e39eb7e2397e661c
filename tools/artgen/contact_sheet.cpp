/*
 * Loads the saved PNGs back from the content folder and packs them, enlarged and captioned, into
 * pages, plus one scene that shows them side by side in the world. Each catalogue entry becomes
 * one or more tiles in a map keyed by group; a layout pass then turns each group into page images,
 * which are saved to the output folder. The entries' `make` functions are not called here, so the
 * pictures must be on disk beforehand. A picture that fails to load becomes a red block with its
 * name, and the run goes on.
 */
#include "tools/artgen/contact_sheet.hpp"

#include "tools/artgen/decor.hpp"
#include "tools/artgen/palette.hpp"
#include "tools/artgen/rng.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

namespace artgen {

namespace fs = std::filesystem;

namespace {

// 3 by 5 letters for the labels.
const char* glyph(char c) {
    // Fifteen flags per letter, three to a row from the top: '-' has flags 6 to 8 set, which is
    // the whole third row.
    static const std::map<char, const char*> g {
        { 'a', "010101111101101" }, { 'b', "110101110101110" }, { 'c', "011100100100011" },
        { 'd', "110101101101110" }, { 'e', "111100110100111" }, { 'f', "111100110100100" },
        { 'g', "011100101101011" }, { 'h', "101101111101101" }, { 'i', "111010010010111" },
        { 'j', "001001001101010" }, { 'k', "101101110101101" }, { 'l', "100100100100111" },
        { 'm', "101111111101101" }, { 'n', "110101101101101" }, { 'o', "010101101101010" },
        { 'p', "110101110100100" }, { 'q', "010101101110011" }, { 'r', "110101110101101" },
        { 's', "011100010001110" }, { 't', "111010010010010" }, { 'u', "101101101101111" },
        { 'v', "101101101101010" }, { 'w', "101101111111101" }, { 'x', "101101010101101" },
        { 'y', "101101010010010" }, { 'z', "111001010100111" }, { '0', "111101101101111" },
        { '1', "010110010010111" }, { '2', "110001010100111" }, { '3', "110001010001110" },
        { '4', "101101111001001" }, { '5', "111100110001110" }, { '6', "011100111101111" },
        { '7', "111001010010010" }, { '8', "111101111101111" }, { '9', "111101111001110" },
        { '_', "000000000000111" }, { '-', "000000111000000" }, { '.', "000000000000010" },
        { '/', "001001010100100" },
    };
    auto it = g.find(c);
    return it == g.end() ? nullptr : it->second;
}

void label(Image& img, int x, int y, const std::string& text, Rgba c) {
    for (char ch : text) {
        // The cast matters: std::tolower is undefined for negative values, which a plain char can
        // hold for non-ASCII bytes. Capitals share the small letters' shapes.
        char l = char(std::tolower(static_cast<unsigned char>(ch)));
        if (const char* bits = glyph(l))
            for (int i = 0; i < 15; ++i)
                if (bits[i] == '1') img.set(x + i % 3, y + i / 3, c);
        // Runs for characters without a glyph too, so a space leaves a gap. The step of 4 is 3
        // pixels of letter and 1 of space, and pages() reserves the same 4 per character.
        x += 4;
    }
}

// One picture already at its final size on the page; the layout step places it but does not scale
// it.
struct Tile {
    Image img;
    std::string caption;
};

// Enlarges a picture to four times its world size, with frame lines for sheets.
Tile present(const AssetEntry& e, const Image& src) {
    // Art that was enlarged before saving needs less zoom: scale 1 gives 4, scale 2 gives 2, scale
    // 4 gives 1. Anything above 4 divides to 0 and is raised to 1.
    int zoom = std::max(1, 4 / std::max(1, e.art_scale));
    Image big = src.scaled(zoom);
    if (e.hframes > 1 || e.vframes > 1) {
        int fw = big.w() / std::max(1, e.hframes), fh = big.h() / std::max(1, e.vframes);
        // One extra pixel between neighbouring frames lets the background show through as a line.
        // Three frames of 128 pixels make a grid 386 wide, with frames starting at 0, 129 and 258.
        Image grid(big.w() + e.hframes - 1, big.h() + e.vframes - 1, rgb(0x40304c));
        for (int r = 0; r < e.vframes; ++r)
            for (int c = 0; c < e.hframes; ++c)
                grid.blit_part(big, c * fw, r * fh, fw, fh, c * (fw + 1), r * (fh + 1));
        big = grid;
    }
    // Cuts the 7 characters of "assets/", so the path must be at least that long or substr throws.
    // The size shown is that of the file, not of the enlarged picture.
    return { big, e.path.substr(7) + " " + std::to_string(src.w()) + "x" + std::to_string(src.h()) };
}

// Checkerboard behind the pictures so transparency shows.
Image checker(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.set(x, y, ((x / 8 + y / 8) % 2) ? rgb(0x3a3a44) : rgb(0x30303a));
    return img;
}

// Flow layout, row by row; a new page starts when one grows past `max_h`.
std::vector<Image> pages(const std::vector<Tile>& tiles, int width, int max_h) {
    struct Placed {
        int page, x, y;
    };
    // Positions are worked out first and drawn in a second pass, because a page's height is known
    // only once its last row is placed. at[i] belongs to tiles[i].
    std::vector<Placed> at;
    std::vector<int> heights;
    int pg = 0, x = 8, y = 8, row_h = 0;
    for (const Tile& t : tiles) {
        // A caption can be wider than its picture, so the wider of the two sets the cell. The 10
        // extra rows hold the caption above the picture.
        int w = std::max(t.img.w(), int(t.caption.size()) * 4), h = t.img.h() + 10;
        // The x > 8 test keeps a tile wider than the page from wrapping when it already starts a
        // row.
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
    // Closes the last page. An empty list still gives one page, 8 + 0 + 8 here and 8 more below,
    // so 24 pixels high.
    heights.push_back(y + row_h + 8);
    std::vector<Image> out;
    for (int h : heights)
        out.emplace_back(width, h + 8, rgb(0x1c1c24));
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles[i];
        Image& img = out[size_t(at[i].page)];
        img.blit(checker(t.img.w(), t.img.h()), at[i].x, at[i].y + 8);
        img.blit(t.img, at[i].x, at[i].y + 8);
        label(img, at[i].x, at[i].y, t.caption, pal::BONE_L);
    }
    return out;
}

// A small made-up map built from the files on disk: tiles, decorations, NPCs, the classes and every
// monster at its table scale, to judge whether they sit together.
Image scene(const std::vector<AssetEntry>& entries, const std::string& dir) {
    constexpr int W = 28, H = 16, T = 16;
    Image atlas = Image::load_png((fs::path(dir) / "assets/Tiles/tileset.png").string());
    // The highest tile id placed below is 118, so the atlas must be wide enough for it. Otherwise
    // the empty image tells the caller to write no scene.
    if (atlas.w() < T * 120) return {};
    int map[H][W];
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float r = cell_hash(x, y, 77);
            // Ground mix by threshold: 0.15, for example, is past 0.12 but under 0.2 and gives
            // tile 43; from 0.24 up it is tile 2.
            map[y][x] = r < 0.12f ? 108 : (r < 0.2f ? 43 : (r < 0.24f ? 111 : 2));
        }
    // Both corners are included and nothing is clipped, so coordinates must stay within 0 to 27
    // across and 0 to 15 down. Later fills overwrite earlier ones: the 13 to 18 block leaves a
    // one-tile ring of 18 around it.
    auto fill = [&](int x0, int y0, int x1, int y1, int id) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                map[y][x] = id;
    };
    fill(1, 0, 8, 0, 12);
    fill(1, 1, 8, 5, 4);
    fill(0, 7, 20, 7, 118);
    fill(10, 0, 10, 6, 45);
    fill(12, 0, 19, 5, 18);
    fill(13, 1, 18, 4, 6);
    fill(15, 3, 16, 4, 27);
    map[2][18] = 116, map[2][13] = 8, map[1][17] = 14;
    fill(21, 0, 21, 9, 58), fill(24, 0, 24, 9, 58), fill(22, 0, 23, 9, 56), fill(22, 8, 23, 9, 55);
    fill(3, 8, 6, 8, 52), fill(7, 8, 8, 8, 53);
    map[2][2] = 64, map[2][7] = 86, map[4][6] = 91, map[5][2] = 88, map[4][2] = 76, map[1][5] = 81;
    Image img(W * T, H * T);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.blit_part(atlas, map[y][x] * T, 0, T, T, x * T, y * T);

    struct Thing {
        Image pic;
        float cx, cy; // centre in pixels
    };
    std::vector<Thing> things;
    auto deco = [&](const std::string& file, int x, int y) {
        for (const DecoKind& k : deco_kinds())
            if (k.file == file) {
                Image p = Image::load_png((fs::path(dir) / "assets/Tiles" / file).string());
                // Shrinks the enlarged file back to its world size. The 8 moves to the middle of
                // the cell: an oak at cell 12, 6 is centred at 200, 92 with its offset of -12.
                if (p.w()) things.push_back({ p.resized(k.w, k.h), x * T + 8.0f, y * T + 8.0f + k.oy });
            }
    };
    deco("deco_well.png", 4, 3), deco("deco_lamp_post.png", 8, 5), deco("deco_stair_down.png", 18, 2);
    deco("deco_tree_oak.png", 12, 6), deco("deco_tree_oak.png", 0, 5), deco("deco_tree_pine.png", 26, 1);
    deco("deco_tree_pine.png", 27, 3), deco("deco_tree_dead.png", 25, 6), deco("deco_tree_palm.png", 26, 8);
    deco("deco_bush_green.png", 11, 9), deco("deco_rock_large.png", 19, 8),
        deco("deco_mushroom_red.png", 9, 8);
    deco("deco_bush_flower.png", 2, 6), deco("deco_rock_small.png", 20, 6), deco("deco_fountain.png", 6, 3);
    int people = 0, beasts = 0, npcs = 0;
    for (const AssetEntry& e : entries) {
        bool cls = e.path.rfind("assets/classes/", 0) == 0, mon = e.path.rfind("assets/monsters/", 0) == 0;
        bool npc = e.path.rfind("assets/npcs/", 0) == 0;
        if (!cls && !mon && !npc) continue;
        Image sheet = Image::load_png((fs::path(dir) / e.path).string());
        if (!sheet.w()) continue;
        if (npc) {
            // NPC pictures stand 20.9 px high on their tile.
            int h = 21, w = std::max(1, sheet.w() * h / std::max(1, sheet.h()));
            int x = 1 + 2 * npcs++;
            // People stand on every second column, so the 15th would land at x 29, off the map,
            // and is dropped.
            if (x < W) things.push_back({ sheet.resized(w, h), x * T + 8.0f, 9 * T + 8.0f - 1.6f });
            continue;
        }
        int fw = sheet.w() / std::max(1, e.hframes), fh = sheet.h() / std::max(1, e.vframes);
        Image frame(fw, fh);
        // Takes the first frame of the third row, or of the last row when the sheet has fewer than
        // three.
        frame.blit_part(sheet, 0, std::min(2, e.vframes - 1) * fh, fw, fh, 0, 0);
        int sw = std::max(1, int(fw * e.world_scale)), sh = std::max(1, int(fh * e.world_scale));
        // Must come before the next line, which advances `beasts`. The 14th monster stands at x 27
        // in row 11, the 15th at x 1 in row 13.
        int x = cls ? 13 + 2 * people++ : 1 + 2 * (beasts % 14);
        int y = cls ? 7 : (beasts++ < 14 ? 11 : 13);
        things.push_back({ frame.resized(sw, sh), x * T + 8.0f, y * T + 8.0f + float(e.offset_y) });
    }
    // Draws from back to front, so whatever stands lower on the map covers what is behind it.
    // Equal heights keep their order, decorations before figures.
    std::stable_sort(things.begin(), things.end(),
                     [](const Thing& a, const Thing& b) { return a.cy < b.cy; });
    for (const Thing& t : things)
        img.blit(t.pic, int(t.cx - t.pic.w() / 2.0f), int(t.cy - t.pic.h() / 2.0f));
    return img.scaled(3);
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
                    for (int i = 0; i < 3; ++i)
                        rep.blit(t, i * tw, j * src.h());
                // Kept as a group of its own, so the repeats get separate pages.
                groups["tiling"].push_back({ rep.scaled(2), std::to_string(id) });
            }
            continue;
        }
        groups[e.group].push_back(present(e, src));
    }
    std::error_code ec;
    fs::create_directories(out_dir, ec);
    int pages = 0;
    Image preview = scene(entries, content_dir);
    if (preview.w() && preview.save_png((fs::path(out_dir) / "contact_scene.png").string())) ++pages;
    for (auto& [name, tiles] : groups) {
        // Widths fit whole rows of 16 pixel tiles: 64 + 12 spacing is 76, sixteen to a row; the
        // repeats take 96 + 12, twelve to a row.
        int width = name == "tiles" ? 16 * 76 + 8 : (name == "tiling" ? 12 * 108 + 8 : 2400);
        // The qualified name is needed because the local counter `pages` hides the function.
        std::vector<Image> imgs = artgen::pages(tiles, width, 1400);
        for (size_t i = 0; i < imgs.size(); ++i) {
            // Pages are numbered from 1, and only when a group needs more than one.
            std::string file =
                "contact_" + name + (imgs.size() > 1 ? "_" + std::to_string(i + 1) : "") + ".png";
            if (imgs[i].save_png((fs::path(out_dir) / file).string())) ++pages;
        }
    }
    return pages;
}

} // namespace artgen
