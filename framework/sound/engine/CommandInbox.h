// The commands on their way from the controlling side to a mixer on the sound device's thread.
//
// What waits is kept per channel place and per group place, not as a list of everything sent: a
// channel's parameters, its position and a group's gain are sent whole, so a later one replaces an
// earlier one that was not taken yet, and the stop of a channel whose start was not taken yet
// cancels both. However fast callers send, what waits is bounded by the places, a post is a few
// stores under the lock, and the mixing thread's work per take is bounded by the places changed.
//
// The mixing thread takes everything at once by swapping two tables under the lock (from the
// device's thread it only tries the lock), then hands each place's commands to the mixer in the
// order its changes were made: stop, start, seek, parameters. Places do not depend on each other,
// and every command taken is applied before the mixer mixes again.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "framework/sound/engine/Mixer.h"

namespace wembric::engine {

class CommandInbox {
public:
    // Room for `channels` channel places and `groups` group places.
    CommandInbox(uint32_t channels, uint32_t groups);

    // Any thread: adds the command, replacing or cancelling what it makes obsolete.
    void Post(const Command& command);

    // The mixing thread: takes what waits (waiting for the lock when `wait`, else only trying it)
    // and calls `carry(command)` for each command taken. Answers the sequence number of the last
    // command posted before the take (everything up to it is then carried or cancelled), or 0 when
    // nothing was posted since the last take or the lock was busy.
    template <typename Carry>
    uint64_t Take(bool wait, Carry carry) {
        {
            std::unique_lock lock(mutex_, std::defer_lock);
            if (wait) {
                lock.lock();
            } else if (!lock.try_lock()) {
                return 0;
            }
            std::swap(open_, taken_);
        }
        Table& table = *taken_;
        for (uint32_t index : table.ListedChannels) Deliver(index, table.Channels[index], carry);
        for (uint32_t index : table.ListedGroups) carry(GroupCommand(index, table.GroupGains[index]));
        return Clear(table);
    }

    // Any thread: the commands waiting for the next take (what it would carry, at most).
    size_t Waiting();

private:
    enum Kind : uint8_t { Stop = 1, Start = 2, Seek = 4, Set = 8 };

    // What waits for one channel place.
    struct ChannelChanges {
        uint8_t Kinds = 0;            // Kind bits
        bool Listed = false;          // the place is in ListedChannels
        uint32_t StopGeneration = 0;  // the channel that Stop ends
        uint32_t Generation = 0;      // the channel that Start, Seek and Set are for
        PcmSource* Source = nullptr;  // Start
        VoiceParams Params;           // Start, Set
        int64_t Position = 0;         // Seek
    };

    struct Table {
        std::vector<ChannelChanges> Channels;
        std::vector<float> GroupGains;
        std::vector<uint8_t> GroupListed;
        std::vector<uint32_t> ListedChannels;  // places with changes, each once
        std::vector<uint32_t> ListedGroups;
        uint64_t LastSequence = 0;             // of the last command posted into the table
    };

    void PostChannel(const Command& command);
    void PostGroup(const Command& command);
    // The taken table becomes empty again; answers its last sequence number.
    uint64_t Clear(Table& table);
    static Command GroupCommand(uint32_t index, float gain);

    template <typename Carry>
    static void Deliver(uint32_t index, const ChannelChanges& changes, Carry& carry) {
        Command command;
        command.Index = index;
        if (changes.Kinds & Stop) {
            command.Kind = CommandKind::Stop;
            command.Generation = changes.StopGeneration;
            carry(command);
        }
        command.Generation = changes.Generation;
        command.Params = changes.Params;
        if (changes.Kinds & Start) {
            command.Kind = CommandKind::Start;
            command.Source = changes.Source;
            carry(command);
        }
        if (changes.Kinds & Seek) {
            command.Kind = CommandKind::Seek;
            command.Position = changes.Position;
            carry(command);
        }
        if (changes.Kinds & Set) {
            command.Kind = CommandKind::Set;
            carry(command);
        }
    }

    std::mutex mutex_;
    Table tables_[2];
    Table* open_ = &tables_[0];   // callers post here
    Table* taken_ = &tables_[1];  // the mixing thread's, empty between takes
};

}  // namespace wembric::engine
