// musicgen: composes the two music loops from notes and writes them as Ogg Vorbis.
//   musicgen <output dir>    writes <dir>/<track>.ogg
#include "tools/musicgen/ogg_writer.hpp"
#include "tools/musicgen/tracks.hpp"

#include <cstdio>
#include <filesystem>
#include <future>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: musicgen <output dir>\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int failed = 0;
    // The tracks are independent: render them side by side.
    std::vector<musicgen::Track> tracks { musicgen::surface_track(), musicgen::underground_track() };
    std::vector<std::future<std::vector<float>>> pcm;
    for (const musicgen::Track& t : tracks)
        pcm.push_back(std::async(std::launch::async,
                                 [&t] { return musicgen::render_loop(t.notes, t.seconds, t.mix); }));
    for (size_t i = 0; i < tracks.size(); ++i) {
        const musicgen::Track& t = tracks[i];
        std::string path = (dir / (t.name + ".ogg")).string();
        // Quality 0.0 is about 64 kbit/s for stereo at 44.1 kHz.
        if (!musicgen::write_ogg(path, pcm[i].get(), 0.0f, t.name)) {
            std::fprintf(stderr, "musicgen: could not write %s\n", path.c_str());
            ++failed;
            continue;
        }
        std::printf("musicgen: %s (%.1f s)\n", path.c_str(), t.seconds);
    }
    return failed ? 1 : 0;
}
