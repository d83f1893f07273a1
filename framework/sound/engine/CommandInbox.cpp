/*
 * Callers merge commands into the open table, and the mixing thread later empties the table it
 * took. A channel place holds its pending changes as Kind bits, with only the latest parameters
 * and position kept. A group place holds only its latest gain. ListedChannels and ListedGroups
 * record each place touched once, so Clear and Waiting visit only those places and never the whole
 * table. Take (in the header) swaps the tables under the lock, delivers what the taken one holds,
 * and then calls Clear.
 */
#include "framework/sound/engine/CommandInbox.h"

#include <bit>
#include <utility>

namespace wembric::engine {

CommandInbox::CommandInbox(uint32_t channels, uint32_t groups) {
    // Both tables are made whole now: a post or a take never allocates.
    for (Table& table : tables_) {
        table.Channels.resize(channels);
        table.GroupGains.resize(groups, 1.0f);
        table.GroupListed.resize(groups, 0);
        // Each place is listed at most once between takes, so these pushes never outgrow the
        // reservation.
        table.ListedChannels.reserve(channels);
        table.ListedGroups.reserve(groups);
    }
}

void CommandInbox::Post(const Command& command) {
    std::lock_guard lock(mutex_);
    if (command.Kind == CommandKind::GroupVolume) {
        PostGroup(command);
    } else {
        PostChannel(command);
    }
    // This is set even when the index was out of range and the command was dropped, so the next
    // take still answers that sequence as handled.
    open_->LastSequence = command.Sequence;
}

void CommandInbox::PostChannel(const Command& command) {
    Table& table = *open_;
    // An index beyond the table is ignored.
    if (command.Index >= table.Channels.size()) return;
    ChannelChanges& changes = table.Channels[command.Index];
    if (!changes.Listed) {
        changes.Listed = true;
        table.ListedChannels.push_back(command.Index);
    }
    // Seeks and parameters of an earlier channel in the place are moot once another is named.
    if (changes.Generation != command.Generation && !(changes.Kinds & Start)) {
        changes.Kinds &= Stop;
        changes.Generation = command.Generation;
    }
    switch (command.Kind) {
        case CommandKind::Start:
            // A pending Stop is kept because it ends the place's earlier channel (StopGeneration).
            // Seek and Set are dropped because the start carries its own parameters.
            changes.Kinds = static_cast<uint8_t>((changes.Kinds & Stop) | Start);
            changes.Generation = command.Generation;
            changes.Source = command.Source;
            changes.Params = command.Params;
            break;
        case CommandKind::Set:
            changes.Params = command.Params;
            // A start not taken yet takes the new parameters with it.
            if (!(changes.Kinds & Start)) changes.Kinds |= Set;
            break;
        case CommandKind::Seek:
            changes.Kinds |= Seek;
            changes.Position = command.Position;
            break;
        case CommandKind::Stop:
            if (changes.Kinds & Start && changes.Generation == command.Generation) {
                // The mixer never saw this channel: nothing of it needs to reach it.
                changes.Kinds &= Stop;
            } else {
                // Any Seek or Set pending for the same channel is dropped, since the channel ends
                // anyway.
                changes.Kinds = Stop;
                changes.StopGeneration = command.Generation;
            }
            break;
        // This case is never reached, because Post sends group volumes to PostGroup.
        case CommandKind::GroupVolume:
            break;
    }
}

void CommandInbox::PostGroup(const Command& command) {
    Table& table = *open_;
    if (command.Index >= table.GroupGains.size()) return;
    table.GroupGains[command.Index] = command.Gain;
    if (!table.GroupListed[command.Index]) {
        table.GroupListed[command.Index] = 1;
        table.ListedGroups.push_back(command.Index);
    }
}

// GroupGains are left as they are, because a gain is read only for a listed group, and listing a
// group overwrites its gain first. Zeroing LastSequence makes an empty take answer 0.
uint64_t CommandInbox::Clear(Table& table) {
    for (uint32_t index : table.ListedChannels) table.Channels[index] = ChannelChanges{};
    for (uint32_t index : table.ListedGroups) table.GroupListed[index] = 0;
    table.ListedChannels.clear();
    table.ListedGroups.clear();
    return std::exchange(table.LastSequence, 0);
}

Command CommandInbox::GroupCommand(uint32_t index, float gain) {
    Command command;
    command.Kind = CommandKind::GroupVolume;
    command.Index = index;
    command.Gain = gain;
    return command;
}

// The count is one command per listed group plus one per Kind bit, matching what Deliver carries.
// A channel whose start was cancelled by its stop has no bits and counts 0.
size_t CommandInbox::Waiting() {
    std::lock_guard lock(mutex_);
    size_t commands = open_->ListedGroups.size();
    for (uint32_t index : open_->ListedChannels) {
        commands += static_cast<size_t>(std::popcount(open_->Channels[index].Kinds));
    }
    return commands;
}

}  // namespace wembric::engine
