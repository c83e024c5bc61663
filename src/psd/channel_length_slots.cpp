/*
 * Keeps, per layer, the stream positions of up to kMaxChannels channel length fields in the order
 * they were added, and hands them back by slot index. Every access checks its layer and slot and
 * raises ErrorKind::Internal when either is out of range.
 */
#include "psd/channel_length_slots.h"

#include <string>

#include "io/error.h"

namespace pfg {

// Drops any positions noted before, so every layer starts with no slots.
void ChannelLengthSlots::Reserve(int layerCount) { layers_.assign(static_cast<std::size_t>(layerCount), Entry{}); }

void ChannelLengthSlots::CheckLayer(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) {
        throw Error(ErrorKind::Internal, "no channel length slots for layer " + std::to_string(layer));
    }
}

void ChannelLengthSlots::Add(int layer, std::uint64_t fieldPosition) {
    CheckLayer(layer);
    Entry& e = layers_[static_cast<std::size_t>(layer)];
    // A seventh Add on one layer raises rather than writing past the fixed array.
    if (e.count == kMaxChannels) {
        throw Error(ErrorKind::Internal, "layer " + std::to_string(layer) + " lists more than " +
                                             std::to_string(kMaxChannels) + " channels");
    }
    e.positions[static_cast<std::size_t>(e.count++)] = fieldPosition;
}

int ChannelLengthSlots::Count(int layer) const {
    CheckLayer(layer);
    return layers_[static_cast<std::size_t>(layer)].count;
}

std::uint64_t ChannelLengthSlots::At(int layer, int slot) const {
    CheckLayer(layer);
    const Entry& e = layers_[static_cast<std::size_t>(layer)];
    if (slot < 0 || slot >= e.count) {
        throw Error(ErrorKind::Internal, "layer " + std::to_string(layer) + " has no channel length slot " +
                                             std::to_string(slot));
    }
    return e.positions[static_cast<std::size_t>(slot)];
}

}  // namespace pfg
