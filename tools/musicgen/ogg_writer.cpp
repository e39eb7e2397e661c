/*
 * Turns interleaved stereo floats into an Ogg Vorbis file in one pass. Samples go in chunks to the
 * Vorbis encoder, which yields blocks, then packets; the Ogg stream gathers packets into pages,
 * and pages go to disk. The three header packets must enter the stream before any audio packet.
 * The result is false if the file can't be opened, the encoder rejects its settings or a page
 * write comes up short.
 */
#include "tools/musicgen/ogg_writer.hpp"

#include "tools/musicgen/synth.hpp"

#include <cstdio>
#include <memory>
#include <vorbis/vorbisenc.h>

namespace musicgen {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
bool put(std::FILE* f, const ogg_page& pg) {
    return std::fwrite(pg.header, 1, size_t(pg.header_len), f) == size_t(pg.header_len) &&
           std::fwrite(pg.body, 1, size_t(pg.body_len), f) == size_t(pg.body_len);
}
} // namespace

bool write_ogg(const std::string& path, const std::vector<float>& stereo, float quality,
               const std::string& title) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, RATE, quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x56616e64); // a fixed serial keeps the file the same on every run

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page pg;
    bool ok = true;
    // Flushing forces the headers out even if their page isn't full, because Vorbis audio has to
    // begin on a fresh page.
    while (ogg_stream_flush(&os, &pg) != 0)
        ok = ok && put(file.get(), pg);

    const size_t frames = stereo.size() / 2;
    const size_t CHUNK = 4096;
    bool eos = false;
    for (size_t pos = 0; !eos;) {
        // 10000 frames go in as 4096, 4096 and 1808; the next round gets n == 0, which tells the
        // encoder that the input has ended. Empty input goes straight to that step.
        size_t n = std::min(CHUNK, frames - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i) {
                buf[0][i] = stereo[(pos + i) * 2];
                buf[1][i] = stereo[(pos + i) * 2 + 1];
            }
            vorbis_analysis_wrote(&vd, int(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &pg) != 0) {
                    // After a failed write, ok stays false and nothing more is written, but the
                    // loop still drains the encoder so that it reaches the cleanup below.
                    ok = ok && put(file.get(), pg);
                    if (ogg_page_eos(&pg)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // All blocks flushed; make sure the last page is out.
            while (ogg_stream_flush(&os, &pg) != 0)
                ok = ok && put(file.get(), pg);
            eos = true;
        }
    }
    // Teardown runs in reverse order of setup, since the block and the dsp state refer to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return ok;
}

} // namespace musicgen
