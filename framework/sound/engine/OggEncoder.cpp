// libvorbisenc behind one call: headers, then the samples in chunks, then the end of stream, each
// packet paged out as it comes. The stream serial number is fixed, so equal input gives equal bytes.
#include "framework/sound/engine/OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <utility>

namespace wembric::engine {
namespace {

constexpr int SerialNumber = 0x57454D42;
constexpr size_t ChunkFrames = 1024;

// The libvorbis and libogg state of one encoding, torn down in reverse order.
class VorbisEncoding {
public:
    VorbisEncoding() {
        vorbis_info_init(&info_);
        vorbis_comment_init(&comment_);
    }

    ~VorbisEncoding() {
        if (started_) {
            ogg_stream_clear(&stream_);
            vorbis_block_clear(&block_);
            vorbis_dsp_clear(&dsp_);
        }
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }

    VorbisEncoding(const VorbisEncoding&) = delete;
    VorbisEncoding& operator=(const VorbisEncoding&) = delete;

    bool Start(int channels, int sampleRate, float quality) {
        if (vorbis_encode_init_vbr(&info_, channels, sampleRate, quality) != 0) return false;
        vorbis_analysis_init(&dsp_, &info_);
        vorbis_block_init(&dsp_, &block_);
        ogg_stream_init(&stream_, SerialNumber);
        started_ = true;
        ogg_packet header, commentHeader, codeHeader;
        vorbis_analysis_headerout(&dsp_, &comment_, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin(&stream_, &header);
        ogg_stream_packetin(&stream_, &commentHeader);
        ogg_stream_packetin(&stream_, &codeHeader);
        ogg_page page;
        while (ogg_stream_flush(&stream_, &page) != 0) Append(page);
        return true;
    }

    // Hands `frames` interleaved frames to the encoder; 0 frames ends the stream.
    void Write(const float* samples, size_t frames, int channels) {
        if (frames > 0) {
            float** planes = vorbis_analysis_buffer(&dsp_, static_cast<int>(frames));
            for (size_t i = 0; i < frames; ++i) {
                for (int c = 0; c < channels; ++c) planes[c][i] = samples[i * static_cast<size_t>(channels) + c];
            }
        }
        vorbis_analysis_wrote(&dsp_, static_cast<int>(frames));
        Drain();
    }

    // Pages out whatever the stream still holds and hands over the file.
    std::vector<uint8_t> Finish() {
        ogg_page page;
        while (ogg_stream_flush(&stream_, &page) != 0) Append(page);
        return std::move(bytes_);
    }

private:
    void Drain() {
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
                ogg_stream_packetin(&stream_, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream_, &page) != 0) Append(page);
            }
        }
    }

    void Append(const ogg_page& page) {
        bytes_.insert(bytes_.end(), page.header, page.header + page.header_len);
        bytes_.insert(bytes_.end(), page.body, page.body + page.body_len);
    }

    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    ogg_stream_state stream_{};
    bool started_ = false;
    std::vector<uint8_t> bytes_;
};

}  // namespace

std::vector<uint8_t> EncodeOggVorbis(std::span<const float> samples, int channels, int sampleRate, float quality) {
    if (channels < 1 || channels > 2 || sampleRate <= 0) return {};
    VorbisEncoding encoding;
    if (!encoding.Start(channels, sampleRate, quality)) return {};
    size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t done = 0; done < frames; done += ChunkFrames) {
        size_t now = std::min(ChunkFrames, frames - done);
        encoding.Write(samples.data() + done * static_cast<size_t>(channels), now, channels);
    }
    encoding.Write(nullptr, 0, channels);
    return encoding.Finish();
}

}  // namespace wembric::engine
