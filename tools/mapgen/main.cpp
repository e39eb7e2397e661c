// mapgen ROOT [--out DIR]: builds the nine fixed maps and the world floors from the design file
// tools/mapgen/world_design.json and writes them into ROOT/data/maps (or DIR/data/maps).

#include "engine/core/record.hpp"
#include "tools/mapgen/generator.hpp"
#include "tools/mapgen/output.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mapgen ROOT [--out DIR]\n");
        return 2;
    }
    // Output goes under ROOT unless --out names another folder; the design is read from ROOT in
    // either case. The loop stops one short of the end, so a last --out with no value is ignored,
    // and of several the last wins.
    std::string root = argv[1], out_root = root;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--out") out_root = argv[i + 1];
    std::ifstream f(root + "/tools/mapgen/world_design.json", std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    auto design = engine::parse_record(text.str());
    if (!design || !design->is_object()) {
        std::fprintf(stderr, "mapgen: cannot read tools/mapgen/world_design.json\n");
        return 1;
    }
    mapgen::Biomes biomes = mapgen::read_biomes(engine::rec::obj(*design, "biomes"));
    mapgen::Output out;
    std::string error;
    // The chain stops at the first false, so write_all runs only once both halves have succeeded,
    // and a design that cannot be met does not reach the writers.
    if (!mapgen::generate_fixed_maps(*design, biomes, out, error) ||
        !mapgen::generate_world(*design, biomes, out, error) ||
        !mapgen::write_all(out, out_root + "/data/maps", error)) {
        std::fprintf(stderr, "mapgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
