/*
 * Plays sound clips for up to MAX_SOURCES sources by mixing a shared pool of MAX_VOICES voices
 * into per-group stereo buffers. Commands leave the queue in ApplyCommands and start, pause or end
 * voices; Mix then advances the playing ones, and PublishPositions reports how far each source's
 * own clip has come. A source has at most one main voice, tracked by mainVoice, plus any number of
 * one-shots that the pool can hold. Threads meet only in the two queues and in atomics: state,
 * volume, the packed position word and the drop counter.
 */
#include "platform/audio/AudioVoices.h"

#include <algorithm>

namespace platform {

namespace {

// Layout of the published word: frame in bits 0 to 47, play number in bits 48 to 62, ended flag in
// bit 63. SEQ_MASK is 15 bits wide, so the three fields exactly fill the word; widening one means
// narrowing another.
constexpr int FRAME_BITS = 48;
constexpr std::uint64_t FRAME_MASK = (std::uint64_t{1} << FRAME_BITS) - 1;
constexpr std::uint64_t ENDED_BIT = std::uint64_t{1} << 63;

}  // namespace

AudioVoices::AudioVoices() = default;

// The play number is cut to 15 bits: 0x8001 is stored as 1, so a number from Read must be compared
// with a masked one.
std::uint64_t AudioVoices::Pack(std::uint32_t seq, std::int64_t frame, bool ended) {
    // One word, so a reader never sees a frame of one play with the number
    // of another.
    return (ended ? ENDED_BIT : 0) | (std::uint64_t{seq & SEQ_MASK} << FRAME_BITS) |
           (static_cast<std::uint64_t>(frame) & FRAME_MASK);
}

AudioVoices::Position AudioVoices::Read(int slot) const {
    // An invalid slot reads as play 0, frame 0, not ended, the same as a newly registered one.
    if (slot < 0 || slot >= MAX_SOURCES) return {};
    const std::uint64_t word = _shared[slot].published.load();
    return {static_cast<std::uint32_t>((word >> FRAME_BITS) & SEQ_MASK),
            static_cast<std::int64_t>(word & FRAME_MASK), (word & ENDED_BIT) != 0};
}

int AudioVoices::Register(float volume) {
    for (int slot = 0; slot < MAX_SOURCES; ++slot) {
        Shared& shared = _shared[slot];
        // A RELEASING slot is passed over too; it becomes available once the consumer has applied
        // its Release.
        if (shared.state.load() != FREE) continue;
        shared.volume.store(volume);
        shared.published.store(0);
        // Marked used last, after volume and position have been reset.
        shared.state.store(USED);
        return slot;
    }
    return -1;
}

void AudioVoices::BeginRelease(int slot) {
    if (slot >= 0 && slot < MAX_SOURCES) _shared[slot].state.store(RELEASING);
}

void AudioVoices::SetVolume(int slot, float volume) {
    if (slot >= 0 && slot < MAX_SOURCES) _shared[slot].volume.store(volume);
}

void AudioVoices::ApplyCommands() noexcept {
    AudioCommand command;
    while (_commands.TryPop(command)) Apply(command);
}

void AudioVoices::Apply(const AudioCommand& command) noexcept {
    const int slot = command.slot;
    if (slot < 0 || slot >= MAX_SOURCES) {
        // The command is discarded, but its ticket still goes back, or the samples behind it would
        // stay held. Ticket 0 means there is none.
        if (command.ticket != 0) ReturnTicket(command.ticket);
        return;
    }
    SourceVoice& source = _sources[slot];
    switch (command.kind) {
        case AudioCommand::Kind::Play:
            // Must come before seq changes: End publishes the source's current seq as ended, which
            // has to be the old play's number, not the new one's.
            if (source.mainVoice >= 0) End(source.mainVoice);
            // Playing again resumes a paused source's one-shots as well.
            for (Voice& voice : _voices) {
                if (voice.active && voice.slot == slot) voice.paused = false;
            }
            source.seq = command.seq;
            StartVoice(command, false);
            break;
        case AudioCommand::Kind::PlayOneShot:
            StartVoice(command, true);
            break;
        case AudioCommand::Kind::Pause:
        case AudioCommand::Kind::UnPause:
            for (Voice& voice : _voices) {
                if (voice.active && voice.slot == slot) {
                    voice.paused = command.kind == AudioCommand::Kind::Pause;
                }
            }
            break;
        case AudioCommand::Kind::Stop:
            EndAllOf(slot);
            break;
        case AudioCommand::Kind::SetLoop:
            // Only the main voice is affected. Mix looks at the flag when the clip reaches its
            // end, so clearing it lets the current pass finish.
            if (source.mainVoice >= 0) _voices[source.mainVoice].loop = command.loop;
            break;
        case AudioCommand::Kind::Release:
            // Voices end first because End still needs the source's mainVoice and seq. FREE is
            // stored last: from then on Register may hand out the slot, and a later write here
            // would overwrite the new owner's state.
            EndAllOf(slot);
            source = SourceVoice{};
            _shared[slot].published.store(0);
            _shared[slot].state.store(FREE);
            break;
    }
}

int AudioVoices::FreeVoice() const noexcept {
    for (int i = 0; i < MAX_VOICES; ++i) {
        if (!_voices[i].active) return i;
    }
    return -1;
}

void AudioVoices::StartVoice(const AudioCommand& command, bool oneShot) noexcept {
    // Null data or a non-positive frame or channel count takes the same path as a full pool:
    // counted as dropped, ticket returned and, for a main play, published as ended so that a
    // reader sees that play finish.
    const int index = command.data && command.frames > 0 && command.channels > 0 ? FreeVoice() : -1;
    if (index < 0) {
        // No voice is ever stolen: the new sound is the one that is dropped.
        _dropped.fetch_add(1);
        if (command.ticket != 0) ReturnTicket(command.ticket);
        if (!oneShot) Publish(command.slot, command.seq, 0, true);
        return;
    }
    Voice& voice = _voices[index];
    voice = Voice{};
    voice.data = command.data;
    voice.frames = command.frames;
    voice.channels = command.channels;
    voice.slot = command.slot;
    voice.ticket = command.ticket;
    voice.volumeScale = oneShot ? command.volumeScale : 1.0f;
    voice.group = command.group;
    voice.loop = !oneShot && command.loop;
    voice.oneShot = oneShot;
    voice.active = true;
    // One-shots stay at frame 0, whatever the command's start, and never touch mainVoice or the
    // published position.
    if (!oneShot) {
        std::int64_t start = command.start < 0 ? 0 : command.start;
        // For a clip of 1000 frames, a start of 2500 wraps to 500 when looping; without looping it
        // counts as past the end.
        if (voice.loop) start %= voice.frames;
        if (start >= voice.frames) {
            // Started past its end: over before a frame plays.
            voice = Voice{};
            if (command.ticket != 0) ReturnTicket(command.ticket);
            Publish(command.slot, command.seq, 0, true);
            return;
        }
        voice.position = start;
        _sources[command.slot].mainVoice = index;
        Publish(command.slot, command.seq, start, false);
    }
}

void AudioVoices::End(int index) noexcept {
    Voice& voice = _voices[index];
    if (!voice.active) return;
    voice.active = false;
    if (voice.ticket != 0) ReturnTicket(voice.ticket);
    if (!voice.oneShot) {
        SourceVoice& source = _sources[voice.slot];
        // With mainVoice cleared, PublishPositions skips the source and the ended word published
        // next stays in place.
        if (source.mainVoice == index) source.mainVoice = -1;
        Publish(voice.slot, source.seq, 0, true);
    }
    voice = Voice{};
}

void AudioVoices::EndAllOf(int slot) noexcept {
    for (int i = 0; i < MAX_VOICES; ++i) {
        if (_voices[i].active && _voices[i].slot == slot) End(i);
    }
}

void AudioVoices::ReturnTicket(std::uint32_t ticket) noexcept {
    // The queue has room for every ticket that can be out at once; should it
    // still be full, the samples stay held (a leak, never a dangling read).
    if (!_returned.TryPush(ticket)) _dropped.fetch_add(1);
}

void AudioVoices::Publish(int slot, std::uint32_t seq, std::int64_t frame, bool ended) noexcept {
    _shared[slot].published.store(Pack(seq, frame, ended));
}

unsigned AudioVoices::Mix(const std::array<float*, AUDIO_GROUP_COUNT>& groups, int frames,
                          unsigned only) noexcept {
    unsigned touched = 0;
    for (int index = 0; index < MAX_VOICES; ++index) {
        Voice& voice = _voices[index];
        if (!voice.active || voice.paused) continue;
        const auto group = static_cast<unsigned>(voice.group);
        if ((only & (1u << group)) == 0) continue;
        float* out = groups[group];
        // Volume is read once per voice and call, so a change is heard from the next Mix on.
        const float gain = _shared[voice.slot].volume.load() * voice.volumeScale;
        const int step = voice.channels;
        const int right = step > 1 ? 1 : 0;  // a mono clip plays to both channels
        int done = 0;
        bool ended = false;
        // Each pass copies up to the end of the buffer or of the clip, whichever is nearer. A
        // looping clip of 100 frames at position 90 fills 256 frames in runs of 10, 100, 100 and
        // 46, leaving position 46.
        while (done < frames) {
            const auto run = static_cast<int>(
                std::min<std::int64_t>(frames - done, voice.frames - voice.position));
            const float* in = voice.data + voice.position * step;
            float* o = out + done * 2;
            for (int i = 0; i < run; ++i) {
                // Samples are added, not stored, so the caller provides buffers with their
                // starting content. Of a clip with more than two channels, only the first two are
                // heard.
                o[2 * i] += in[i * step] * gain;
                o[2 * i + 1] += in[i * step + right] * gain;
            }
            done += run;
            voice.position += run;
            if (voice.position >= voice.frames) {
                if (!voice.loop) {
                    ended = true;
                    break;
                }
                voice.position = 0;
            }
        }
        touched |= 1u << group;
        if (ended) End(index);
    }
    return touched;
}

void AudioVoices::PublishPositions() noexcept {
    for (int slot = 0; slot < MAX_SOURCES; ++slot) {
        const SourceVoice& source = _sources[slot];
        if (source.mainVoice < 0) continue;
        Publish(slot, source.seq, _voices[source.mainVoice].position, false);
    }
}

// Paused voices count as well, since they keep their place in the pool.
int AudioVoices::ActiveVoiceCount() const noexcept {
    return static_cast<int>(
        std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.active; }));
}

}  // namespace platform
