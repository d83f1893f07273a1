/*
 * Writes and reads the recording's text format and its Brotli container. Writing builds event
 * lines with RecordingLine (a time head, then key:value parts joined by '|'), adds the dictionary
 * block and the end line, and Compress packs the text. Reading passes the bytes through
 * TextDecoder, which enforces the size limits. RecordingFile::Parse then splits the text into line
 * views, and Walk finds the end line, the Mark blocks and the Dict block. ReadDictionary checks
 * each sound with the callback, and LinkMarks gives each mark its first replay line; broken
 * structure throws RecordingFormatException, while a bad event line only yields nothing.
 */
#include "entities/recording/RecordingFormat.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <cmath>
#include <fstream>
#include <utility>

#include "entities/recording/RecordingNumbers.h"

namespace wembric {

namespace {

using Keys = RecordingEventKeys;

[[noreturn]] void Fail(const std::string& message) { throw RecordingFormatException(message); }

// Every time read, from event heads, mark lines and end lines, is held to ±MaxTime.
bool InTimeRange(int64_t time) { return time >= -RecordingLimits::MaxTime && time <= RecordingLimits::MaxTime; }

// Streams Brotli bytes into text, bounded by the text limit.
class TextDecoder {
public:
    // A null instance means Brotli could not allocate its state, so it is reported as bad_alloc.
    TextDecoder() : state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {
        if (!state_) throw std::bad_alloc();
    }
    ~TextDecoder() { BrotliDecoderDestroyInstance(state_); }
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Takes the compressed bytes in any number of chunks. Once the stream has ended, a further
    // chunk is accepted only if it is empty.
    void Feed(const uint8_t* bytes, std::size_t count) {
        if (finished_) {
            if (count > 0) Fail("The recording has bytes after its compressed stream.");
            return;
        }
        std::size_t availableIn = count;
        const uint8_t* nextIn = bytes;
        // Drains output in 64 KiB pieces. Each call either fills the buffer and loops for more
        // output, needs input and returns for the next chunk, reaches the stream end, or errors.
        while (true) {
            uint8_t buffer[1 << 16];
            std::size_t availableOut = sizeof buffer;
            uint8_t* nextOut = buffer;
            BrotliDecoderResult result =
                BrotliDecoderDecompressStream(state_, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
            // Output is kept before the result is checked, so the bytes from the call that
            // completes the stream are not lost.
            Append(buffer, static_cast<std::size_t>(nextOut - buffer));
            if (result == BROTLI_DECODER_RESULT_ERROR) Fail("The recording is not a valid Brotli stream.");
            if (result == BROTLI_DECODER_RESULT_SUCCESS) {
                finished_ = true;
                // Input left after the stream end, within the same chunk, is trailing data.
                if (availableIn > 0) Fail("The recording has bytes after its compressed stream.");
                return;
            }
            if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return;
        }
    }

    // Requires the stream end. The text is moved out, so Finish is meant to be called once.
    std::string Finish() {
        if (!finished_) Fail("The recording's compressed stream is truncated.");
        return std::move(text_);
    }

private:
    void Append(const uint8_t* bytes, std::size_t count) {
        // Checked before appending, so text_ never exceeds MaxTextBytes.
        if (text_.size() + count > RecordingLimits::MaxTextBytes) Fail("The recording is too large.");
        text_.append(reinterpret_cast<const char*>(bytes), count);
    }

    BrotliDecoderState* state_;
    std::string text_;
    bool finished_ = false;
};

// The whole line when it has no '|'.
std::string_view FirstPart(std::string_view line) { return line.substr(0, line.find('|')); }

// The second ":" piece of a line's first part, read as a time; a format error otherwise.
int64_t ReadLineTime(std::string_view line, const char* what) {
    // Example: "0:1500|A" gives the first part "0:1500", split into "0" and "1500", so the time is
    // 1500.
    auto pieces = RecordingFormat::Split(FirstPart(line), ':');
    if (pieces.size() < 2) Fail(std::string(what) + " has no time.");
    auto time = RecordingNumbers::ParseInt64(pieces[1]);
    if (!time || !InTimeRange(*time)) Fail(std::string(what) + " has a time that does not read.");
    return *time;
}

int32_t InfoWhole(std::string_view text) {
    auto value = RecordingNumbers::ParseInt32(text);
    if (!value) Fail("An Info line has a value that does not read.");
    return *value;
}

float InfoDecimal(std::string_view text) {
    auto value = RecordingNumbers::ParseDecimal(text);
    if (!value) Fail("An Info line has a value that does not read.");
    return *value;
}

// The caller has checked that values holds at least 10 entries; they are read in this fixed order.
SoundManagerInfo ReadInfoValues(std::span<const std::string_view> values) {
    SoundManagerInfo info;
    info.Capacity = InfoWhole(values[0]);
    info.MaxDistance = InfoDecimal(values[1]);
    info.PanStep = InfoDecimal(values[2]);
    info.SoundPanMode = InfoWhole(values[3]);
    info.VolumeStep = InfoDecimal(values[4]);
    info.BehindPitchDecrease = InfoDecimal(values[5]);
    info.SlotCleanFreaquency = InfoWhole(values[6]);
    info.Volume = InfoDecimal(values[7]);
    info.ListenerX = InfoDecimal(values[8]);
    info.ListenerY = InfoDecimal(values[9]);
    // A manager needs at least one place, and a file must not make one of any size it likes.
    if (info.Capacity < 1 || info.Capacity > RecordingLimits::MaxCapacity) Fail("An Info line has a bad capacity.");
    return info;
}

// The argument parts of an event, by the first character of their keys.
class Arguments {
public:
    // False when a part is empty or a key occurs twice.
    bool Fill(std::span<const std::string_view> parts) {
        // Parts are kept by their first character; the Find before each insert rejects a repeated
        // key.
        for (std::string_view part : parts) {
            if (part.empty()) return false;
            char key = part.front();
            if (Find(key)) return false;
            std::size_t colon = part.find(':');
            // A part without ':' is stored with an empty value, which Has still finds, as for flag
            // keys such as Looping.
            entries_.emplace_back(key, colon == std::string_view::npos ? std::string_view() : part.substr(colon + 1));
        }
        return true;
    }

    std::optional<std::string_view> Find(char key) const {
        for (const auto& [entryKey, value] : entries_) {
            if (entryKey == key) return value;
        }
        return std::nullopt;
    }

    bool Has(char key) const { return Find(key).has_value(); }

    std::optional<float> Decimal(char key) const {
        auto text = Find(key);
        return text ? RecordingNumbers::ParseDecimal(*text) : std::nullopt;
    }

    std::optional<int32_t> Whole(char key) const {
        auto text = Find(key);
        return text ? RecordingNumbers::ParseInt32(*text) : std::nullopt;
    }

    // A decimal coordinate made whole by truncation toward zero; nothing when it does not fit.
    std::optional<int32_t> Truncated(char key) const {
        auto value = Decimal(key);
        if (!value) return std::nullopt;
        // Example: -3.7 truncates to -3.
        double whole = std::trunc(static_cast<double>(*value));
        // The range is checked on the double because converting an out-of-range double to int32_t
        // is undefined.
        if (whole < -2147483648.0 || whole > 2147483647.0) return std::nullopt;
        return static_cast<int32_t>(whole);
    }

    // An offset in ms: unsigned, and within what a play call takes; 0 otherwise.
    int32_t Offset() const {
        auto text = Find(Keys::Offset);
        auto value = text ? RecordingNumbers::ParseUInt32(*text) : std::nullopt;
        // A missing, unreadable or too large offset gives 0 rather than dropping the line.
        if (!value || *value > static_cast<uint32_t>(INT32_MAX)) return 0;
        return static_cast<int32_t>(*value);
    }

private:
    std::vector<std::pair<char, std::string_view>> entries_;
};

bool ReadSlotValueEvent(const Arguments& arguments, RecordedEvent& event) {
    auto id = arguments.Whole(Keys::Id);
    auto value = arguments.Decimal(Keys::Value);
    if (!id || !value) return false;
    event.Id = *id;
    event.Value = *value;
    return true;
}

void ReadPlayOptions(const Arguments& arguments, RecordedEvent& event) {
    event.Looping = arguments.Has(Keys::Looping);
    // A missing or unreadable option takes its default: pan 0, pitch 100, volume 100.
    event.Pan = arguments.Decimal(Keys::Pan).value_or(0.0f);
    event.Pitch = arguments.Decimal(Keys::Pitch).value_or(100.0f);
    event.Volume = arguments.Decimal(Keys::Volume).value_or(100.0f);
    event.Offset = arguments.Offset();
}

bool ReadPlay(const Arguments& arguments, RecordedEvent& event) {
    auto id = arguments.Whole(Keys::Id);
    auto file = arguments.Whole(Keys::File);
    if (!id || !file) return false;
    event.Id = *id;
    event.File = *file;
    ReadPlayOptions(arguments, event);
    return true;
}

bool ReadPlay2D(const Arguments& arguments, RecordedEvent& event) {
    auto x = arguments.Truncated(Keys::X);
    auto y = arguments.Truncated(Keys::Y);
    // ReadPlay runs first and fills id, file and options even when x or y then fails; the false
    // result makes the caller drop the event anyway.
    if (!ReadPlay(arguments, event) || !x || !y) return false;
    event.WholeX = *x;
    event.WholeY = *y;
    event.IgnoreBehindPitchDecrease = arguments.Has(Keys::IgnoreBehindPitchDecrease);
    return true;
}

bool ReadCoordinates(const Arguments& arguments, RecordedEvent& event) {
    auto x = arguments.Decimal(Keys::X);
    auto y = arguments.Decimal(Keys::Y);
    if (!x || !y) return false;
    event.X = *x;
    event.Y = *y;
    return true;
}

// Reads the arguments of the event's key; false when the line is to be skipped.
bool ReadArguments(const Arguments& arguments, RecordedEvent& event) {
    // Each case fills what it read; when a required value is missing it stores 0 and returns
    // false, so ReadEvent returns nothing.
    switch (event.Key) {
        case Keys::SetMaxDistance:
        case Keys::SetPanStep:
        case Keys::SetVolumeStep:
        case Keys::SetBehindPitchDecrease:
        case Keys::SetVolume: {
            auto value = arguments.Decimal(Keys::Value);
            event.Value = value.value_or(0.0f);
            return value.has_value();
        }
        case Keys::SetSoundPanMode:
        case Keys::SetSlotCleanFreaquency: {
            auto value = arguments.Whole(Keys::Value);
            event.WholeValue = value.value_or(0);
            return value.has_value();
        }
        case Keys::UpdateListenerPosition:
            return ReadCoordinates(arguments, event);
        case Keys::Play:
            return ReadPlay(arguments, event);
        case Keys::Play2D:
            return ReadPlay2D(arguments, event);
        case Keys::UpdateSlotCoordinates: {
            auto id = arguments.Whole(Keys::Id);
            event.Id = id.value_or(0);
            // The coordinates are read only when the id reads.
            return id && ReadCoordinates(arguments, event);
        }
        case Keys::SetSlotLeftRange:
        case Keys::SetSlotRightRange:
        case Keys::SetSlotBackwardRange:
        case Keys::SetSlotForwardRange:
        case Keys::SetSlotPan:
        case Keys::SetSlotPitch:
        case Keys::SetSlotVolume:
            return ReadSlotValueEvent(arguments, event);
        case Keys::SetSlotPauseStatus: {
            auto id = arguments.Whole(Keys::Id);
            auto paused = arguments.Whole(Keys::Paused);
            event.Id = id.value_or(0);
            event.WholeValue = paused.value_or(0);
            return id && paused;
        }
        case Keys::DestroySlot: {
            auto id = arguments.Whole(Keys::Id);
            event.Id = id.value_or(0);
            return id.has_value();
        }
        default:
            // DestroyAllSlots, PauseAllSlots, ResumeAllSlots take nothing; unknown keys do nothing.
            return true;
    }
}

}  // namespace

// [SECTION] Writing

RecordingLine::RecordingLine(int64_t time, bool spaced) {
    // The time follows the first ':', and both readers take it from there, so "0:1500" and "0
    // :1500" give the same time.
    text_ = spaced ? "0 :" : "0:";
    text_ += RecordingNumbers::FormatInteger(time);
}

void RecordingLine::Separate() {
    // The constructor always fills text_, so every part after the head is preceded by exactly one
    // '|'.
    if (!text_.empty()) text_ += '|';
}

RecordingLine& RecordingLine::Whole(char key, int64_t value) {
    Separate();
    text_ += key;
    text_ += ':';
    text_ += RecordingNumbers::FormatInteger(value);
    return *this;
}

RecordingLine& RecordingLine::Decimal(char key, float value) {
    Separate();
    text_ += key;
    text_ += ':';
    text_ += RecordingNumbers::FormatDecimal(value);
    return *this;
}

RecordingLine& RecordingLine::Flag(char key) {
    Separate();
    text_ += key;
    return *this;
}

std::string RecordingFormat::EndLine(int64_t time) {
    // A time head and one flag part; Walk finds the end line by its "|A" ending and reads the time
    // from its head.
    return RecordingLine(time, false).Flag(Keys::EndRecording).Text();
}

// Each name's position is its index. Example: {"a.wav", "b.wav"} gives "Dict", "0:a.wav",
// "1:b.wav" and "EndDict" joined by LineBreak, with no break after the last line.
std::string RecordingFormat::Dictionary(std::span<const std::string> names) {
    std::string text = "Dict";
    for (std::size_t index = 0; index < names.size(); ++index) {
        text += LineBreak;
        text += std::to_string(index);
        text += ':';
        text += names[index];
    }
    text += LineBreak;
    text += "EndDict";
    return text;
}

std::vector<uint8_t> RecordingFormat::Compress(std::string_view text) {
    std::unique_ptr<BrotliEncoderState, decltype(&BrotliEncoderDestroyInstance)> state(
        BrotliEncoderCreateInstance(nullptr, nullptr, nullptr), &BrotliEncoderDestroyInstance);
    if (!state) throw std::bad_alloc();
    // Highest quality, the default window and text mode.
    BrotliEncoderSetParameter(state.get(), BROTLI_PARAM_QUALITY, BROTLI_MAX_QUALITY);
    BrotliEncoderSetParameter(state.get(), BROTLI_PARAM_LGWIN, BROTLI_DEFAULT_WINDOW);
    BrotliEncoderSetParameter(state.get(), BROTLI_PARAM_MODE, BROTLI_MODE_TEXT);
    std::size_t availableIn = text.size();
    const auto* nextIn = reinterpret_cast<const uint8_t*>(text.data());
    std::vector<uint8_t> bytes;
    // With BROTLI_OPERATION_FINISH each call consumes input and emits output until the encoder
    // reports it is finished. Each piece is copied out of the 64 KiB buffer. Empty text still
    // produces a complete stream.
    while (!BrotliEncoderIsFinished(state.get())) {
        uint8_t buffer[1 << 16];
        std::size_t availableOut = sizeof buffer;
        uint8_t* nextOut = buffer;
        if (!BrotliEncoderCompressStream(state.get(), BROTLI_OPERATION_FINISH, &availableIn, &nextIn, &availableOut,
                                         &nextOut, nullptr)) {
            throw std::runtime_error("Brotli could not compress the recording.");
        }
        bytes.insert(bytes.end(), buffer, nextOut);
    }
    return bytes;
}

// [SECTION] Reading the container

std::string RecordingFormat::Decompress(std::span<const uint8_t> bytes) {
    TextDecoder decoder;
    decoder.Feed(bytes.data(), bytes.size());
    return decoder.Finish();
}

std::string RecordingFormat::DecompressFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) Fail("Could not open the recording " + path + ".");
    TextDecoder decoder;
    std::size_t total = 0;
    char chunk[4096];
    // The last read sets eof and fail with a partial count, which is still fed. The running total
    // is checked before each feed, so an oversized file stops as soon as it passes MaxFileBytes.
    while (file) {
        file.read(chunk, sizeof chunk);
        auto count = static_cast<std::size_t>(file.gcount());
        total += count;
        if (total > RecordingLimits::MaxFileBytes) Fail("The recording is too large.");
        decoder.Feed(reinterpret_cast<const uint8_t*>(chunk), count);
    }
    // Only bad() marks a read error; the normal end leaves only eof and fail set.
    if (file.bad()) Fail("Could not read the recording " + path + ".");
    return decoder.Finish();
}

// The lines are views into text, which must outlive them. A trailing break yields a final empty
// line, and the count is checked before each push, so at most MaxLines lines are kept.
std::vector<std::string_view> RecordingFormat::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (true) {
        std::size_t end = text.find(LineBreak);
        std::string_view line = text.substr(0, end);
        if (line.size() > RecordingLimits::MaxLineBytes) Fail("The recording has a line that is too long.");
        if (lines.size() == RecordingLimits::MaxLines) Fail("The recording has too many lines.");
        lines.push_back(line);
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + LineBreak.size());
    }
}

// Never empty: empty text gives one empty piece, and adjacent separators give empty pieces between
// them.
std::vector<std::string_view> RecordingFormat::Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (true) {
        std::size_t end = text.find(separator);
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return pieces;
        text.remove_prefix(end + 1);
    }
}

// [SECTION] Reading events

std::optional<RecordingFormat::EventLine> RecordingFormat::ReadEventLine(std::string_view line) {
    auto parts = Split(line, '|');
    // An event line needs a head and at least one event part.
    if (parts.size() < 2) return std::nullopt;
    std::string_view head = parts.front();
    std::size_t colon = head.find(':');
    if (colon == std::string_view::npos || colon == 0 || head.front() != Keys::Time) return std::nullopt;
    auto time = RecordingNumbers::ParseInt64(head.substr(colon + 1));
    if (!time || !InTimeRange(*time)) return std::nullopt;
    EventLine event{*time, {}};
    // The parts are views into the line, so the EventLine is valid only while the recording's text
    // lives.
    event.Parts.assign(parts.begin() + 1, parts.end());
    return event;
}

// The first part gives the event key (its first character) and the manager number after its ':'.
// The remaining parts go to Arguments.
std::optional<RecordedEvent> RecordingFormat::ReadEvent(std::span<const std::string_view> parts) {
    if (parts.empty() || parts.front().empty()) return std::nullopt;
    RecordedEvent event;
    std::string_view head = parts.front();
    event.Key = head.front();
    // An end event carries only its key; Manager keeps its default.
    if (event.Key == Keys::EndRecording) return event;
    std::size_t colon = head.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto manager = RecordingNumbers::ParseInt32(head.substr(colon + 1));
    if (!manager) return std::nullopt;
    event.Manager = *manager;
    Arguments arguments;
    if (!arguments.Fill(parts.subspan(1)) || !ReadArguments(arguments, event)) return std::nullopt;
    return event;
}

// [SECTION] Reading the file

std::unique_ptr<RecordingFile> RecordingFile::Load(const std::string& path, const SoundExists& exists) {
    return Parse(RecordingFormat::DecompressFile(path), exists);
}

std::unique_ptr<RecordingFile> RecordingFile::Parse(std::string text, const SoundExists& exists) {
    std::unique_ptr<RecordingFile> file(new RecordingFile());
    // The text is moved into the file before splitting, since lines_ holds views that must point
    // into the string the file keeps.
    file->text_ = std::move(text);
    file->lines_ = RecordingFormat::SplitLines(file->text_);
    // A recording without an end line, sound files or marks, or one naming a missing sound, gives
    // nullptr; broken structure throws instead.
    if (!file->Walk(exists)) return nullptr;
    return file;
}

bool RecordingFile::Walk(const SoundExists& exists) {
    bool markOpen = false;
    int64_t markTime = 0;
    std::size_t markFirst = 0;
    std::size_t dictionaryFirst = 0;
    std::size_t dictionaryEnd = 0;
    for (std::size_t index = 0; index < lines_.size(); ++index) {
        std::string_view line = lines_[index];
        // endTime_ stays 0 until an end line gives a nonzero time; after that, lines ending in
        // "|A" fall through to the other checks.
        if (endTime_ == 0 && line.ends_with("|A")) {
            endTime_ = ReadLineTime(line, "The end line");
        } else if (line.starts_with("Mark")) {
            // Example: "Mark:1500" gives time 1500. A second Mark before an EndMark restarts the
            // block, and the earlier one is never read.
            auto pieces = RecordingFormat::Split(line, ':');
            if (pieces.size() < 2) Fail("A Mark line has no time.");
            auto time = RecordingNumbers::ParseInt64(pieces[1]);
            if (!time || !InTimeRange(*time)) Fail("A Mark line has a time that does not read.");
            markTime = *time;
            markFirst = index + 1;
            markOpen = true;
        } else if (line.starts_with("EndMark")) {
            if (!markOpen) Fail("An EndMark line has no Mark line before it.");
            // ReadMark gets the lines strictly between the Mark and EndMark lines.
            ReadMark(markTime, markFirst, index);
            markOpen = false;
        } else if (line.starts_with("Dict")) {
            // Only the last Dict and EndDict positions are kept. Without a Dict block both stay 0,
            // the dictionary stays empty and Walk returns false.
            dictionaryFirst = index + 1;
        } else if (line.starts_with("EndDict")) {
            dictionaryEnd = index;
        }
    }
    if (!ReadDictionary(dictionaryFirst, dictionaryEnd, exists)) return false;
    if (endTime_ == 0 || soundFiles_.empty() || marks_.empty()) return false;
    LinkMarks();
    return true;
}

void RecordingFile::ReadMark(int64_t time, std::size_t first, std::size_t end) {
    RecordingMark mark;
    mark.Time = time;
    std::size_t index = first;
    // Info lines come first in a mark; everything after them up to EndMark becomes slot lines.
    for (; index < end && lines_[index].starts_with("Info"); ++index) {
        auto parts = RecordingFormat::Split(lines_[index], '|');
        if (parts.size() < 2) Fail("An Info line has too few parts.");
        auto head = RecordingFormat::Split(parts[0], ':');
        auto manager = head.size() >= 2 ? RecordingNumbers::ParseInt32(head[1]) : std::nullopt;
        if (!manager) Fail("An Info line has a manager number that does not read.");
        // A manager number may be at most the current count, so it appends or inserts before
        // existing entries: 0, 1, 2 append in order, while 0 then 0 puts the second in front.
        if (*manager < 0 || static_cast<std::size_t>(*manager) > mark.Infos.size()) {
            Fail("An Info line has a manager number out of order.");
        }
        // Checked before the insert, so a mark holds at most MaxManagers infos.
        if (mark.Infos.size() == static_cast<std::size_t>(RecordingLimits::MaxManagers)) {
            Fail("A mark has too many Info lines.");
        }
        auto values = RecordingFormat::Split(parts[1], ':');
        // ReadInfoValues reads the first ten values; any extra are ignored.
        if (values.size() < 10) Fail("An Info line has too few values.");
        mark.Infos.insert(mark.Infos.begin() + *manager, ReadInfoValues(values));
    }
    mark.SlotLines.assign(lines_.begin() + static_cast<std::ptrdiff_t>(index),
                          lines_.begin() + static_cast<std::ptrdiff_t>(end));
    marks_.push_back(std::move(mark));
}

bool RecordingFile::ReadDictionary(std::size_t first, std::size_t end, const SoundExists& exists) {
    for (std::size_t index = first; index < end; ++index) {
        auto pieces = RecordingFormat::Split(lines_[index], ':');
        // Lines without ':' are skipped. The name is the text between the first ':' and the next
        // one.
        if (pieces.size() < 2) continue;
        std::string name(pieces[1]);
        // The sound is checked before the index is parsed; a missing one makes the whole load
        // return nullptr rather than throw.
        if (!exists(name)) return false;
        auto fileIndex = RecordingNumbers::ParseInt32(pieces[0]);
        if (!fileIndex) Fail("A dictionary index does not read.");
        // emplace returns false when the index is already a key.
        if (!soundFiles_.emplace(*fileIndex, std::move(name)).second) Fail("A dictionary index occurs twice.");
    }
    return true;
}

void RecordingFile::LinkMarks() {
    // Each search starts where the previous one ended, so marks in rising time order share one
    // forward scan over the lines.
    std::size_t start = 0;
    for (RecordingMark& mark : marks_) {
        std::size_t index = start;
        // Lines of the mark's own millisecond belong to its snapshot: replay starts after them.
        while (true) {
            if (index >= lines_.size()) Fail("A mark has no later event line.");
            // Every line the scan passes must carry a readable time, or the load throws. Example:
            // a mark at 1500 followed by lines at 1500, 1500 and 1520 starts replay at the 1520
            // line.
            if (ReadLineTime(lines_[index], "A line after a mark") > mark.Time) break;
            ++index;
        }
        mark.FirstEventLine = static_cast<int32_t>(index);
        start = index;
    }
}

}  // namespace wembric
