// Work that stays bounded whatever the callers do: the device's inbox keeps the last change of each
// kind per channel and group, the decoder thread serves first the sources that playing voices need
// soonest, and the mixer's scan range shrinks once a burst of channels has ended.
#include <string>

#include "EngineFixtures.h"
#include "framework/sound/engine/CommandInbox.h"
#include "framework/sound/engine/DecodeThread.h"
#include "framework/sound/engine/Decoder.h"
#include "framework/sound/engine/Mixer.h"
#include "framework/sound/engine/PcmSource.h"

namespace wembric::engine::testing {
namespace {

Command Make(CommandKind kind, uint32_t index, uint32_t generation, uint64_t sequence) {
    Command command;
    command.Kind = kind;
    command.Index = index;
    command.Generation = generation;
    command.Sequence = sequence;
    return command;
}

// What a take carries, one command a line: "start 5/1 volume 0.5", "seek 5/1 to 300"...
std::vector<std::string> Carried(CommandInbox& inbox, uint64_t& last) {
    std::vector<std::string> lines;
    last = inbox.Take(false, [&](const Command& command) {
        std::string at = std::to_string(command.Index) + "/" + std::to_string(command.Generation);
        std::string volume = " volume " + std::to_string(command.Params.Volume);
        switch (command.Kind) {
            case CommandKind::Start: lines.push_back("start " + at + volume); break;
            case CommandKind::Set: lines.push_back("set " + at + volume); break;
            case CommandKind::Seek: lines.push_back("seek " + at + " to " + std::to_string(command.Position)); break;
            case CommandKind::Stop: lines.push_back("stop " + at); break;
            case CommandKind::GroupVolume:
                lines.push_back("group " + std::to_string(command.Index) + " gain " + std::to_string(command.Gain));
                break;
        }
    });
    return lines;
}

TEST(CommandInboxTest, LaterChangesOfTheSameKindReplaceEarlierOnesNotYetTaken) {
    CommandInbox inbox(4096, 16);
    uint64_t sequence = 0;
    Command start = Make(CommandKind::Start, 5, 1, ++sequence);
    inbox.Post(start);
    // 100,000 rounds of changes from callers in a tight loop: what waits stays a few commands.
    for (int i = 0; i < 100'000; ++i) {
        Command set = Make(CommandKind::Set, i % 2 ? 5 : 7, i % 2 ? 1 : 3, ++sequence);
        set.Params.Volume = static_cast<float>(i % 1000) / 1000.0f;
        inbox.Post(set);
        Command gain = Make(CommandKind::GroupVolume, 2, 0, ++sequence);
        gain.Gain = static_cast<float>(i % 10) / 10.0f;
        inbox.Post(gain);
        Command seek = Make(CommandKind::Seek, 7, 3, ++sequence);
        seek.Position = i;
        inbox.Post(seek);
        ASSERT_LE(inbox.Waiting(), 4u) << "after " << i << " rounds";
    }
    uint64_t last = 0;
    std::vector<std::string> lines = Carried(inbox, last);
    EXPECT_EQ(last, sequence);
    // The start takes the parameters set after it; the other channel keeps its seek and its set.
    std::vector<std::string> expected = {"start 5/1 volume 0.999000", "seek 7/3 to 99999", "set 7/3 volume 0.998000",
                                         "group 2 gain 0.900000"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(inbox.Waiting(), 0u);
    EXPECT_TRUE(Carried(inbox, last).empty());
    EXPECT_EQ(last, 0u);
}

TEST(CommandInboxTest, AStopCancelsAStartNotYetTakenAndKeepsEachPlacesOrder) {
    struct Case {
        const char* Name;
        std::vector<Command> Posted;
        std::vector<std::string> Carried;
    };
    const Case cases[] = {
        {"start, set, stop: the mixer never hears of the channel",
         {Make(CommandKind::Start, 3, 1, 1), Make(CommandKind::Set, 3, 1, 2), Make(CommandKind::Stop, 3, 1, 3)},
         {}},
        {"a stop of a channel the mixer has, then plays in its place that end before they are taken",
         {Make(CommandKind::Set, 3, 1, 1), Make(CommandKind::Stop, 3, 1, 2), Make(CommandKind::Start, 3, 2, 3),
          Make(CommandKind::Seek, 3, 2, 4), Make(CommandKind::Stop, 3, 2, 5), Make(CommandKind::Start, 3, 3, 6),
          Make(CommandKind::Set, 3, 3, 7)},
         {"stop 3/1", "start 3/3 volume 1.000000"}},
        {"a set for a channel that ended in the mixer, then a new channel in its place",
         {Make(CommandKind::Set, 4, 1, 1), Make(CommandKind::Start, 4, 2, 2), Make(CommandKind::Seek, 4, 2, 3)},
         {"start 4/2 volume 1.000000", "seek 4/2 to 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CommandInbox inbox(16, 4);
        for (const Command& command : c.Posted) inbox.Post(command);
        uint64_t last = 0;
        EXPECT_EQ(Carried(inbox, last), c.Carried);
        EXPECT_EQ(last, c.Posted.back().Sequence);
    }
}

// A source over a constant WAV, read ahead: the first 8192 frames are decoded when it is prepared.
std::shared_ptr<PcmSource> PreparedSource() {
    auto source = PcmSource::Open(MakeWav(Constant(48000, {0.5f}), 1, 48000));
    source->PrepareAhead();
    return source;
}

TEST(DecodeOrderTest, SourcesPlayingVoicesNeedSoonestComeFirst) {
    constexpr uint64_t Unit = uint64_t{1} << 32;  // a step of one source frame per output frame
    auto never = PreparedSource();
    auto steady = PreparedSource();
    auto fast = PreparedSource();
    auto late = PreparedSource();
    auto behind = PreparedSource();
    auto longAgo = PreparedSource();
    steady->NoteReader(0, Unit, 10);       // 8192 frames ahead at pitch 1
    fast->NoteReader(0, 4 * Unit, 10);     // the same frames last a quarter as long at pitch 4
    late->NoteReader(4096, Unit, 9);       // 4096 ahead, read in the render before
    behind->NoteReader(8000, Unit, 10);    // a voice near the end of what is decoded runs out first,
    behind->NoteReader(100, 2 * Unit, 10); // whatever another, earlier and faster, still has
    longAgo->NoteReader(0, 64 * Unit, 3);  // no voice has read it for a while
    std::vector<std::shared_ptr<PcmSource>> sources = {never, longAgo, steady, late, fast, behind};
    DecodeThread::ServeOrder(sources);
    std::vector<std::string> order;
    for (const auto& source : sources) {
        order.push_back(source == never     ? "never"
                        : source == longAgo ? "longAgo"
                        : source == steady  ? "steady"
                        : source == late    ? "late"
                        : source == fast    ? "fast"
                                            : "behind");
    }
    std::vector<std::string> expected = {"behind", "fast", "late", "steady", "never", "longAgo"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(fast->LeadFrames(), 2048);
    EXPECT_EQ(behind->LeadFrames(), 8192 - 8000);
}

TEST(DecodeOrderTest, TheLeadOfASourceIsTheLeastOfItsVoicesLeads) {
    constexpr uint64_t Unit = uint64_t{1} << 32;
    struct Reader {
        int64_t Position;
        uint64_t Step;
        uint64_t Render;
    };
    struct Case {
        const char* Name;
        std::vector<Reader> Readers;
        int64_t Lead;  // output frames, with the first 8192 frames decoded
    };
    const Case cases[] = {
        {"one voice", {{1000, Unit, 5}}, 8192 - 1000},
        {"one voice at pitch 4", {{0, 4 * Unit, 5}}, 8192 / 4},
        {"the one further on, noted first", {{8000, Unit, 5}, {100, 2 * Unit, 5}}, 192},
        {"the one further on, noted last", {{100, 2 * Unit, 5}, {8000, Unit, 5}}, 192},
        {"the faster one, though it is behind", {{4000, Unit, 5}, {0, 4 * Unit, 5}}, 8192 / 4},
        // Not the position of one voice with the step of another: (8192 - 4000) / 4 is no voice's.
        {"the slower one, though it is further on", {{0, 4 * Unit, 5}, {7000, Unit, 5}}, 8192 - 7000},
        {"a voice waiting at a seek beyond what is decoded", {{0, Unit, 5}, {40000, Unit, 5}}, 0},
        {"only the voices of the last render", {{8000, Unit, 4}, {0, Unit, 5}}, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto source = PreparedSource();
        for (const Reader& reader : c.Readers) source->NoteReader(reader.Position, reader.Step, reader.Render);
        EXPECT_EQ(source->LeadFrames(), c.Lead);
    }
}

// Starts a voice in the mixer's place `index` over the source, heard on the left, the right or
// neither side.
void StartVoice(Mixer& mixer, uint64_t& sequence, uint32_t index, PcmSource& source, float pitch, float left,
                float right) {
    Command command = Make(CommandKind::Start, index, 1, ++sequence);
    command.Source = &source;
    command.Params.Step = StepFor(source, pitch, 48000);
    command.Params.LevelLeft = left;
    command.Params.LevelRight = right;
    command.Params.Mode = LoopMode::Normal;
    mixer.Apply(command);
}

// Plays the decoder thread's part when it has time for only `chunks` chunks a period: down the
// sources in serving order, a chunk for each that has room for one.
void DecodeBusily(std::vector<std::shared_ptr<PcmSource>> sources, int chunks) {
    DecodeThread::ServeOrder(sources);
    for (const auto& source : sources) {
        if (source->DecodeAhead() && --chunks == 0) return;
    }
}

TEST(DecodeOrderTest, AVoiceWaitingAtASeekIsServedFirstBesideASiblingPlayingFromTheStart) {
    // Two voices share a 40 s sound, kept whole and decoded from its start: A plays from the start
    // (left), B has jumped to 39 s (right). Four long sounds at pitch 64 want far more chunks than
    // the decoder has time for; they are not heard.
    auto shared = PcmSource::Open(MakeWav(Constant(40 * 48000, {0.5f}), 1, 48000));
    ASSERT_TRUE(shared->KeepsAll());
    shared->PrepareAhead();
    Bytes longSound = MakeWav(Constant(2 * 48000, {0.5f}), 1, 48000);
    std::vector<std::shared_ptr<PcmSource>> sources = {shared};
    Mixer mixer(8, 4, 0, true);
    uint64_t sequence = 0;
    StartVoice(mixer, sequence, 0, *shared, 1.0f, 1.0f, 0.0f);
    StartVoice(mixer, sequence, 1, *shared, 1.0f, 0.0f, 1.0f);
    Command seek = Make(CommandKind::Seek, 1, 1, ++sequence);
    seek.Position = 39 * 48000;
    mixer.Apply(seek);
    for (uint32_t index = 2; index < 6; ++index) {
        auto busy = std::make_shared<PcmSource>(OpenDecoder(longSound), 0);
        busy->PrepareAhead();
        StartVoice(mixer, sequence, index, *busy, 64.0f, 0.0f, 0.0f);
        sources.push_back(std::move(busy));
    }

    // With a chunk (4096 frames) a period for the 40 s sound, 39 s are decoded after 457 periods;
    // served only as fast as A plays, B would wait 39 s (7,000 periods).
    std::vector<float> out(2 * 256);
    int heard = -1;
    for (int period = 0; period < 1000 && heard < 0; ++period) {
        mixer.Render(out.data(), 256);
        for (size_t frame = 0; frame < 256 && heard < 0; ++frame) {
            if (out[2 * frame + 1] != 0.0f) heard = period;
        }
        DecodeBusily(sources, 2);
    }
    EXPECT_GE(heard, 0) << "B was not heard within 1000 periods (5.3 s)";
    EXPECT_LE(heard, 470);
}

TEST(MixerTest, TheScanRangeShrinksOnceABurstOfChannelsHasEnded) {
    auto click = PcmSource::Open(MakeWav(Constant(480, {0.5f}), 1, 48000));
    auto tone = PcmSource::Open(MakeWav(Constant(48000, {0.5f}), 1, 48000));
    Mixer mixer(4096, 4, 0, false);
    uint64_t sequence = 0;
    auto start = [&](uint32_t index, PcmSource* source) {
        Command command = Make(CommandKind::Start, index, 1, ++sequence);
        command.Source = source;
        command.Params.Step = StepFor(*source, 1.0f, 48000);
        mixer.Apply(command);
    };
    for (uint32_t index = 0; index < 4000; ++index) start(index, click.get());
    std::vector<float> out(2 * 256);
    mixer.Render(out.data(), 256);
    EXPECT_EQ(mixer.ScanRange(), 4000u);
    // The burst ends (its 10 ms sounds run out); then channels 0 to 63 play a longer sound.
    mixer.Render(out.data(), 256);
    int ended = 0;
    mixer.TakeEnded([&](uint32_t, uint32_t) { ++ended; });
    EXPECT_EQ(ended, 4000);
    for (uint32_t index = 0; index < 64; ++index) start(index, tone.get());
    mixer.Render(out.data(), 256);
    EXPECT_EQ(mixer.ScanRange(), 64u);
    // A stop at the top lowers it too.
    mixer.Apply(Make(CommandKind::Stop, 63, 1, ++sequence));
    mixer.Render(out.data(), 256);
    EXPECT_EQ(mixer.ScanRange(), 63u);
}

}  // namespace
}  // namespace wembric::engine::testing
