/*
 * Encodes a sine tone to Ogg Vorbis in memory. Samples pass through libvorbis's analysis buffer
 * and come out as blocks, then packets, then Ogg pages, whose bytes gather in one string. The
 * headers must go in before the tone, and the string may be taken only after it, since the last
 * page is complete only once the end of the samples was signalled.
 */
#include "oggwriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include <vorbis/vorbisenc.h>

namespace {

// The encoder's objects, released in the reverse order of their making.
class Encoder
{
public:
    explicit Encoder(const OggTone& tone)
    {
        vorbis_info_init(&m_info);
        // A constructor that throws gets no destructor call, so the one object set up so far is
        // cleared by hand.
        if (vorbis_encode_init_vbr(&m_info, tone.channels, tone.rate, 0.4f) != 0) {
            vorbis_info_clear(&m_info);
            throw std::runtime_error("vorbisenc refused the layout");
        }
        vorbis_comment_init(&m_comment);
        vorbis_analysis_init(&m_dsp, &m_info);
        vorbis_block_init(&m_dsp, &m_block);
        ogg_stream_init(&m_stream, 1);
    }

    ~Encoder()
    {
        ogg_stream_clear(&m_stream);
        vorbis_block_clear(&m_block);
        vorbis_dsp_clear(&m_dsp);
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }

    // The DSP state points at m_info and the block at m_dsp; a copy would refer to the first
    // object's members and free the same memory twice.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    void writeHeaders()
    {
        ogg_packet identification, comments, codebooks;
        vorbis_analysis_headerout(&m_dsp, &m_comment, &identification, &comments, &codebooks);
        ogg_stream_packetin(&m_stream, &identification);
        ogg_stream_packetin(&m_stream, &comments);
        ogg_stream_packetin(&m_stream, &codebooks);
        ogg_page page;
        // A flush rather than a pageout, so that the headers end their page and the audio starts
        // on a fresh one, as the Vorbis mapping into Ogg asks.
        while (ogg_stream_flush(&m_stream, &page) != 0)
            append(page);
    }

    void writeTone(const OggTone& tone)
    {
        constexpr int64_t kChunk = 1024;
        for (int64_t done = 0; done < tone.frames; done += kChunk) {
            // The last chunk may be short: 4410 frames make four chunks of 1024 and one of 314.
            const int64_t count = std::min(kChunk, tone.frames - done);
            float** channels = vorbis_analysis_buffer(&m_dsp, static_cast<int>(count));
            for (int64_t i = 0; i < count; ++i) {
                // Time counts from the start of the tone, not of the chunk, so the wave runs on
                // without a jump between chunks.
                const double t = static_cast<double>(done + i) / tone.rate;
                const auto sample = static_cast<float>(tone.amplitude * std::sin(2.0 * std::numbers::pi * tone.frequency * t));
                for (int c = 0; c < tone.channels; ++c)
                    channels[c][i] = sample;
            }
            vorbis_analysis_wrote(&m_dsp, static_cast<int>(count));
            drain();
        }
        // A count of zero tells libvorbis that the samples have ended; it then gives out the
        // remaining blocks and marks the last packet.
        vorbis_analysis_wrote(&m_dsp, 0);
        drain();
    }

    // Moves the bytes out, so it is the last call on an encoder.
    std::string take() { return std::move(m_bytes); }

private:
    void drain()
    {
        // Answers 1 while enough samples wait for another block; the rest stay in the DSP state
        // until the next chunk.
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) != 0) {
                ogg_stream_packetin(&m_stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&m_stream, &page) != 0)
                    append(page);
            }
        }
        ogg_page page;
        // Set by the packet marked as the last: no later one can fill the page, so whatever still
        // waits is forced out.
        if (m_stream.e_o_s != 0) {
            while (ogg_stream_flush(&m_stream, &page) != 0)
                append(page);
        }
    }

    void append(const ogg_page& page)
    {
        m_bytes.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        m_bytes.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    }

    vorbis_info m_info{};
    vorbis_comment m_comment{};
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    ogg_stream_state m_stream{};
    std::string m_bytes;
};

}

std::string encodeOggTone(const OggTone& tone)
{
    Encoder encoder(tone);
    encoder.writeHeaders();
    encoder.writeTone(tone);
    std::string bytes = encoder.take();
    // Cuts the finished bytes, rounding down: 0.5 of 5001 bytes keeps 2500.
    if (tone.keptFraction < 1.0)
        bytes.resize(static_cast<size_t>(static_cast<double>(bytes.size()) * tone.keptFraction));
    return bytes;
}

int64_t framesOf(double seconds, int rate)
{
    // Rounds to the nearest frame, so a product a hair below a whole number loses none: 0.1 s at
    // 44100 gives 4410.
    return std::llround(seconds * rate);
}
