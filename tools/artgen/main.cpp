// artgen: draws every picture of the client from code, the same bytes on every run.
// Pictures listed in assets/handmade.txt (one path a line, "#" starts a comment) were replaced by
// hand and are never overwritten.
//   artgen <content dir>                        writes <content dir>/assets/...
//   artgen <content dir> --out <dir>            writes <dir>/assets/... instead
//   artgen <content dir> --contact-sheet <dir>  pages of what the assets hold, enlarged (with --out: those
//   there)
#include "tools/artgen/catalog.hpp"
#include "tools/artgen/contact_sheet.hpp"

#include <SDL.h>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {
std::set<std::string> handmade(const fs::path& root) {
    std::set<std::string> keep;
    std::ifstream in(root / "assets" / "handmade.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
            line.erase(line.begin());
        if (!line.empty()) keep.insert(line);
    }
    return keep;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: artgen <content dir> [--out <dir> | --contact-sheet <dir>]\n");
        return 2;
    }
    std::string root = argv[1], out = argv[1], sheets;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--out")
            out = argv[i + 1];
        else if (flag == "--contact-sheet")
            sheets = argv[i + 1];
        else {
            std::fprintf(stderr, "artgen: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    std::vector<std::string> warnings;
    std::vector<artgen::AssetEntry> entries = artgen::build_catalog(root, warnings);
    for (const std::string& w : warnings)
        std::fprintf(stderr, "artgen: %s\n", w.c_str());

    if (!sheets.empty()) {
        int pages = artgen::write_contact_sheets(entries, out, sheets);
        std::printf("artgen: %d contact pages in %s\n", pages, sheets.c_str());
        return pages > 0 ? 0 : 1;
    }
    int failed = 0, kept = 0;
    const std::set<std::string> keep = handmade(root);
    for (const artgen::AssetEntry& e : entries) {
        if (keep.count(e.path)) {
            ++kept;
            continue;
        }
        fs::path target = fs::path(out) / e.path;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (!e.make().save_png(target.string())) {
            std::fprintf(stderr, "artgen: could not write %s: %s\n", target.string().c_str(), SDL_GetError());
            ++failed;
        }
    }
    std::printf("artgen: %zu pictures written under %s, %d kept by hand\n",
                entries.size() - size_t(failed + kept), out.c_str(), kept);
    return failed ? 1 : 0;
}
