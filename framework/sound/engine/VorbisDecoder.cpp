// Ogg Vorbis decoding with libvorbisfile, reading the shared bytes in place through memory
// callbacks. Only mono and stereo files are taken; a chained file whose later links change the
// channel count or rate ends where the change begins.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "framework/sound/engine/Decoder.h"

namespace wembric::engine {
namespace {

// The read cursor over the bytes, handed to libvorbisfile as its data source.
struct MemoryCursor {
    // Position never goes past Size: SeekMemory refuses targets beyond the end, and ReadMemory
    // advances only by the bytes it copied.
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Position = 0;
};

// Works like fread and copies whole items only. With size 4, count 10 and 7 bytes left, one item
// of 4 bytes is copied and the cursor moves by 4. A return of 0 tells libvorbisfile the data has
// ended.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    auto* cursor = static_cast<MemoryCursor*>(source);
    // A zero item size would divide by zero below.
    if (size == 0) return 0;
    size_t items = std::min(count, (cursor->Size - cursor->Position) / size);
    std::memcpy(out, cursor->Data + cursor->Position, items * size);
    cursor->Position += items * size;
    return items;
}

// Works like fseek and returns 0 on success. It returns -1 for an unknown whence or a target
// before the start or past the end, and then the cursor is left where it was.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* cursor = static_cast<MemoryCursor*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(cursor->Position);
    else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(cursor->Size);
    else if (whence != SEEK_SET) return -1;
    ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(cursor->Size)) return -1;
    cursor->Position = static_cast<size_t>(target);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryCursor*>(source)->Position); }

class VorbisDecoder final : public Decoder {
public:
    explicit VorbisDecoder(SharedBytes bytes) : bytes_(std::move(bytes)) {
        cursor_.Data = bytes_->data();
        cursor_.Size = bytes_->size();
    }

    ~VorbisDecoder() override {
        if (open_) ov_clear(&file_);
    }

    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    bool Open() {
        // The close callback is null because bytes_ owns the data. Supplying a seek callback makes
        // the stream seekable, which ov_pcm_total and ov_pcm_seek depend on.
        ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
        if (ov_open_callbacks(&cursor_, &file_, nullptr, 0, callbacks) != 0) return false;
        // This is set as soon as the open succeeds, even if the checks below then reject the file,
        // so the destructor still calls ov_clear.
        open_ = true;
        // Link -1 asks for the current link, which right after opening is the first. ov_pcm_total
        // with -1 totals all links.
        vorbis_info* info = ov_info(&file_, -1);
        if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) return false;
        channels_ = info->channels;
        rate_ = static_cast<int>(info->rate);
        length_ = ov_pcm_total(&file_, -1);
        return length_ > 0;
    }

    int Channels() const override { return channels_; }
    int Rate() const override { return rate_; }
    int64_t Length() const override { return length_; }

    // Decodes at most 4096 frames per call into interleaved output. It returns fewer frames than
    // asked at the end of the stream, on a decode error, or where a later link's channel count or
    // rate differs from the first link's.
    int64_t Read(float* out, int64_t frames) override {
        int64_t done = 0;
        while (done < frames) {
            float** planes = nullptr;
            int link = 0;
            int wanted = static_cast<int>(std::min<int64_t>(frames - done, 4096));
            long got = ov_read_float(&file_, &planes, wanted, &link);
            // A hole in the data is skipped and decoding goes on with the next call.
            if (got == OV_HOLE) continue;
            if (got <= 0 || !SameLayout(link)) break;
            // ov_read_float gives one plane per channel. The write point moves past the frames
            // already done, which is done times channels floats.
            Interleave(planes, got, out + done * channels_);
            done += got;
        }
        return done;
    }

    // The frame counts across the whole stream, not within one link.
    bool Seek(int64_t frame) override { return ov_pcm_seek(&file_, frame) == 0; }

private:
    bool SameLayout(int link) {
        vorbis_info* info = ov_info(&file_, link);
        return info && info->channels == channels_ && info->rate == rate_;
    }

    void Interleave(float** planes, long frames, float* out) const {
        for (long i = 0; i < frames; ++i) {
            for (int c = 0; c < channels_; ++c) out[i * channels_ + c] = planes[c][i];
        }
    }

    SharedBytes bytes_;
    MemoryCursor cursor_;
    OggVorbis_File file_{};
    bool open_ = false;
    int channels_ = 0;
    int rate_ = 0;
    int64_t length_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> OpenVorbisDecoder(SharedBytes bytes) {
    if (!bytes || bytes->empty()) return nullptr;
    auto decoder = std::make_unique<VorbisDecoder>(std::move(bytes));
    if (!decoder->Open()) return nullptr;
    return decoder;
}

}  // namespace wembric::engine
