// The voices of every audio source and the state shared per source between
// the main thread and the audio thread. Owned by AudioMixer.
//
// The main thread (the producer) registers sources, sets their volume and
// pushes AudioCommands; the consumer applies the commands at the start of a
// render, mixes the voices into the group buffers and publishes each
// source's position. The consumer is the audio thread while a device
// renders, and the main thread itself while none does (the mixer applies
// each command as soon as it is pushed then); a device starts and stops
// only from the main thread while no render runs, so the two never overlap.
//
// Every voice keeps a ticket; when the voice stops reading its samples the
// ticket goes back through a second queue, and the main thread then lets go
// of the samples it kept alive for it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/audio/AudioCommand.h"
#include "platform/audio/AudioGroup.h"
#include "platform/audio/SpscQueue.h"

namespace platform {

class AudioVoices {
  public:
    static constexpr int MAX_SOURCES = 256;
    static constexpr int MAX_VOICES = 64;
    static constexpr std::size_t COMMAND_CAPACITY = 512;
    // Tickets outstanding at once: the voices, plus one per command in flight.
    static constexpr std::size_t RETURN_CAPACITY = 1024;
    static_assert(RETURN_CAPACITY >= MAX_VOICES + COMMAND_CAPACITY);

    // What the consumer last published about a source's clip: the play
    // number it belongs to, the next frame to play, and whether it ended.
    struct Position {
        std::uint32_t seq = 0;
        std::int64_t frame = 0;
        bool ended = false;
    };
    // Play numbers are compared in this many bits.
    static constexpr std::uint32_t SEQ_MASK = 0x7fff;

    AudioVoices();
    AudioVoices(const AudioVoices&) = delete;
    AudioVoices& operator=(const AudioVoices&) = delete;

    // ---- main thread ----
    // A free slot, marked in use, at `volume`; -1 when all are taken.
    int Register(float volume);
    // Marks the slot as leaving; the caller then pushes a Release for it.
    void BeginRelease(int slot);
    void SetVolume(int slot, float volume);
    bool Push(const AudioCommand& command) { return _commands.TryPush(command); }
    bool TakeReturnedTicket(std::uint32_t& ticket) { return _returned.TryPop(ticket); }

    // any thread
    Position Read(int slot) const;
    // Voices refused because every voice was in use, and tickets that could
    // not be handed back.
    std::uint64_t DroppedVoices() const { return _dropped.load(); }

    // ---- consumer ----
    void ApplyCommands() noexcept;
    static constexpr unsigned ALL_GROUPS = (1u << AUDIO_GROUP_COUNT) - 1;
    // Adds `frames` frames of every playing voice of the groups in `only` (a
    // bit per group, 1 << group) into the two-channel buffer of its group
    // and returns a bit per group that received something. The buffers of
    // groups left out may be null.
    unsigned Mix(const std::array<float*, AUDIO_GROUP_COUNT>& groups, int frames,
                 unsigned only = ALL_GROUPS) noexcept;
    void PublishPositions() noexcept;
    int ActiveVoiceCount() const noexcept;

  private:
    enum SlotState : int { FREE = 0, USED = 1, RELEASING = 2 };

    struct Shared {
        std::atomic<int> state{FREE};
        std::atomic<float> volume{1.0f};
        std::atomic<std::uint64_t> published{0};
    };

    // Consumer-only.
    struct Voice {
        const float* data = nullptr;
        std::int64_t frames = 0;
        std::int64_t position = 0;
        std::int32_t channels = 0;
        std::int32_t slot = -1;
        std::uint32_t ticket = 0;
        float volumeScale = 1.0f;
        AudioGroup group = AudioGroup::Guitar;
        bool loop = false;
        bool oneShot = false;
        bool paused = false;
        bool active = false;
    };
    struct SourceVoice {
        int mainVoice = -1;
        std::uint32_t seq = 0;
    };

    static std::uint64_t Pack(std::uint32_t seq, std::int64_t frame, bool ended);
    void Apply(const AudioCommand& command) noexcept;
    int FreeVoice() const noexcept;
    void StartVoice(const AudioCommand& command, bool oneShot) noexcept;
    // Ends voice `index`; a source's own clip publishes that it ended.
    void End(int index) noexcept;
    void EndAllOf(int slot) noexcept;
    void ReturnTicket(std::uint32_t ticket) noexcept;
    void Publish(int slot, std::uint32_t seq, std::int64_t frame, bool ended) noexcept;

    std::array<Shared, MAX_SOURCES> _shared;
    std::array<SourceVoice, MAX_SOURCES> _sources;
    std::array<Voice, MAX_VOICES> _voices;
    SpscQueue<AudioCommand, COMMAND_CAPACITY> _commands;
    SpscQueue<std::uint32_t, RETURN_CAPACITY> _returned;
    std::atomic<std::uint64_t> _dropped{0};
};

}  // namespace platform
