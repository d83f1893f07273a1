// The recording file format, for its writer (SoundManagerRecorder) and its reader (RecordingPlayer).
//
// A recording is one Brotli stream (quality 11) of UTF-8 text whose lines end in CR LF: the event
// lines ("0:950|c:1|d:42|e:3|f|i:80"), then a provisional end line when the file was saved while
// recording went on, then the mark blocks (a snapshot of every manager every 5 seconds), then the
// dictionary of sound files ("Dict" ... "EndDict", with no line break after the last line).
//
// Recordings travel between machines, so the reader trusts nothing: the decompressed size, the
// line length and the number of managers are bounded, every number is parsed strictly, and
// everything that does not read is either a RecordingFormatException (at load) or a line that
// replay skips.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entities/recording/RecordingMark.h"
#include "framework/core/Exceptions.h"

namespace wembric {

// A recording that cannot be read: it cannot be opened, is no valid Brotli stream, is too large,
// or its end line, marks or dictionary are damaged.
WEMBRIC_EXCEPTION(RecordingFormatException, Exception);

// The key characters of event and argument names; readers look only at a key's first character.
struct RecordingEventKeys {
    static constexpr char Time = '0';
    static constexpr char SetMaxDistance = '1';
    static constexpr char Value = '2';
    static constexpr char SetPanStep = '3';
    static constexpr char SetSoundPanMode = '4';
    static constexpr char SetVolumeStep = '5';
    static constexpr char SetBehindPitchDecrease = '6';
    static constexpr char SetSlotCleanFreaquency = '7';
    static constexpr char SetVolume = '8';
    static constexpr char UpdateListenerPosition = '9';
    static constexpr char X = 'a';
    static constexpr char Y = 'b';
    static constexpr char Play = 'c';
    static constexpr char Id = 'd';
    static constexpr char File = 'e';
    static constexpr char Looping = 'f';
    static constexpr char Pan = 'g';
    static constexpr char Pitch = 'h';
    static constexpr char Volume = 'i';
    static constexpr char Offset = 'j';
    static constexpr char Play2D = 'k';
    static constexpr char IgnoreBehindPitchDecrease = 'l';
    static constexpr char DestroyAllSlots = 'm';
    static constexpr char PauseAllSlots = 'n';
    static constexpr char ResumeAllSlots = 'o';
    static constexpr char UpdateSlotCoordinates = 'p';
    static constexpr char SetSlotLeftRange = 'q';
    static constexpr char SetSlotRightRange = 'r';
    static constexpr char SetSlotBackwardRange = 's';
    static constexpr char SetSlotForwardRange = 't';
    static constexpr char SetSlotPan = 'u';
    static constexpr char SetSlotPitch = 'v';
    static constexpr char SetSlotVolume = 'w';
    static constexpr char SetSlotPauseStatus = 'x';
    static constexpr char Paused = 'y';
    static constexpr char DestroySlot = 'z';
    static constexpr char EndRecording = 'A';
};

// Bounds on what a reader accepts from a file made elsewhere.
struct RecordingLimits {
    // Bytes of the file itself and of its decompressed text.
    static constexpr std::size_t MaxFileBytes = 64u << 20;
    static constexpr std::size_t MaxTextBytes = 128u << 20;
    // Lines of the text (an hour of a busy session is a few hundred thousand).
    static constexpr std::size_t MaxLines = 8u << 20;
    // Bytes of one line (a long sound name is the longest line a recorder writes).
    static constexpr std::size_t MaxLineBytes = 64u << 10;
    // Managers a replay creates, from Info lines and from events naming new managers.
    static constexpr int32_t MaxManagers = 32;
    // Places of one replayed manager.
    static constexpr int32_t MaxCapacity = 4096;
    // Times (ms) beyond about 31 years are damage, and would overflow the 100-ns position.
    static constexpr int64_t MaxTime = 1'000'000'000'000;
};

// Builds one "|"-separated line of key:value parts and flags.
class RecordingLine {
public:
    RecordingLine() = default;
    // Starts an event line with its time part; `spaced` writes "0 :" (three events do).
    RecordingLine(int64_t time, bool spaced);

    RecordingLine& Whole(char key, int64_t value);
    RecordingLine& Decimal(char key, float value);
    RecordingLine& Flag(char key);
    const std::string& Text() const { return text_; }

private:
    void Separate();
    std::string text_;
};

// One event of a line, read as replay reads it.
struct RecordedEvent {
    char Key = 0;
    int32_t Manager = 0;
    int32_t Id = 0;
    int32_t File = 0;
    // A decimal Value, or the decimal coordinates of UpdateSlotCoordinates and UpdateListenerPosition.
    float Value = 0;
    float X = 0;
    float Y = 0;
    // An integer Value (pan mode, clean frequency) or the Paused argument.
    int32_t WholeValue = 0;
    // Play2D's coordinates, truncated toward zero.
    int32_t WholeX = 0;
    int32_t WholeY = 0;
    bool Looping = false;
    float Pan = 0;
    float Pitch = 100;
    float Volume = 100;
    int32_t Offset = 0;
    bool IgnoreBehindPitchDecrease = false;
};

// A parsed recording file. Lines are views into the text it owns, so it is neither copied nor moved.
class RecordingFile {
public:
    // Whether the named sound exists under the sound folder.
    using SoundExists = std::function<bool(const std::string& name)>;

    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Reads, decompresses and parses a file. Null when the recording is rejected (no end line or
    // end time 0, no dictionary entry, no mark, a sound that does not exist); RecordingFormatException
    // when it cannot be read or is damaged.
    static std::unique_ptr<RecordingFile> Load(const std::string& path, const SoundExists& exists);
    // The same for text already decompressed.
    static std::unique_ptr<RecordingFile> Parse(std::string text, const SoundExists& exists);

    const std::vector<std::string_view>& Lines() const { return lines_; }
    int64_t EndTime() const { return endTime_; }
    const std::vector<RecordingMark>& Marks() const { return marks_; }
    const std::map<int32_t, std::string>& SoundFiles() const { return soundFiles_; }

private:
    RecordingFile() = default;
    // Walks the lines for the end line, the mark blocks and the dictionary; false when rejected.
    bool Walk(const SoundExists& exists);
    void ReadMark(int64_t time, std::size_t first, std::size_t end);
    bool ReadDictionary(std::size_t first, std::size_t end, const SoundExists& exists);
    void LinkMarks();

    std::string text_;
    std::vector<std::string_view> lines_;
    int64_t endTime_ = 0;
    std::vector<RecordingMark> marks_;
    std::map<int32_t, std::string> soundFiles_;
};

class RecordingFormat {
public:
    static constexpr std::string_view LineBreak = "\r\n";

    // "0:" + time + "|A".
    static std::string EndLine(int64_t time);
    // The dictionary: "Dict", then CR LF + index + ":" + name per name in index order, then
    // CR LF + "EndDict".
    static std::string Dictionary(std::span<const std::string> names);
    // Brotli at quality 11, one stream.
    static std::vector<uint8_t> Compress(std::string_view text);
    // The whole stream decompressed; RecordingFormatException when it is damaged, truncated,
    // followed by other bytes or larger than the text limit.
    static std::string Decompress(std::span<const uint8_t> bytes);
    // The file's stream, read 4096 bytes at a time and decompressed.
    static std::string DecompressFile(const std::string& path);
    // Splits at every CR LF; RecordingFormatException for a line over the line limit.
    static std::vector<std::string_view> SplitLines(std::string_view text);

    // The time and parts after the time part of an event line, or nothing for any other line.
    struct EventLine {
        int64_t Time = 0;
        std::vector<std::string_view> Parts;
    };
    static std::optional<EventLine> ReadEventLine(std::string_view line);
    // The event of a line's parts after its time part (or of a mark's slot line); nothing when
    // the line is to be skipped: no readable manager, a missing or unreadable required argument,
    // an argument key that occurs twice, an empty part.
    static std::optional<RecordedEvent> ReadEvent(std::span<const std::string_view> parts);
    // Splits a text at every `separator`.
    static std::vector<std::string_view> Split(std::string_view text, char separator);
};

}  // namespace wembric
