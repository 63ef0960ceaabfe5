// The sample bank of one instrument: one recorded clip per playable note,
// named by the note's MIDI number in decimal ("40", "41", …), and a cache of
// the notes decoded to interleaved stereo 16-bit arrays (a stereo clip of
// 16-bit storage is cached as its own array, shared, not copied).
//
// The cache only grows: an entry, once made, stays (and its array stays
// unchanged) for the bank's lifetime. It is a fixed table of 128 atomic
// pointers indexed by note, so the audio thread can look notes up while the
// main thread inserts one, without a lock. Decoding happens on the main
// thread only; a failed decode is not remembered and may succeed later (a
// clip that loads afterwards). A note whose clip is loading (on a worker, or
// reserved for one) waits for that clip, or decodes it here if no worker has
// begun it, so that a note asked for is never missing just because its clip
// was late.
//
// Threads: main thread, except Strings() and GetSamplesAudioThread(), which
// any thread may call. The bank must be removed from the mixer before it is
// freed; OnDestroy does that (see MIDIPlayer::ReleaseBank).
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "audio/IMIDI2AudioSource.h"
#include "audio/Instrument.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Component.h"

namespace Midi {

class Sound : public platform::Component, public IMIDI2AudioSource {
  public:
    // Notes 0–127 can be cached; a higher byte never has samples.
    static constexpr int NOTES = 128;

    Sound() = default;
    // A bank for `instrument` with its clips and pictures.
    Sound(Instrument instrument, std::vector<std::shared_ptr<platform::AudioClip>> clipList,
          std::shared_ptr<platform::Sprite> casualPicture = nullptr,
          std::shared_ptr<platform::Sprite> xmasPicture = nullptr);
    // Copies the configuration; the copy's cache starts empty.
    Sound(const Sound& other);
    ~Sound() override;

    // ---- configuration (the scene's) ----
    std::vector<std::shared_ptr<platform::AudioClip>> clips;
    Instrument guitar = Instrument::Acoustic;
    std::shared_ptr<platform::Sprite> casual;
    std::shared_ptr<platform::Sprite> xmas;

    // Clips of the assets "<folder>/<note>" for every note of [low, high]
    // (say "samples/acoustic", 40, 88), of 16-bit storage, not loaded yet.
    // any thread
    static std::vector<std::shared_ptr<platform::AudioClip>> ClipsFromAssets(
        std::string_view folder, int low, int high);

    // ---- IMIDI2AudioSource ----
    // The fretboard's string for the note (GStrings::Extensions::GetStringIdx).
    int Strings(std::uint8_t note) const override;
    // The smallest / largest clip name read as a note number (names that are
    // not numbers 0–255 are passed over); 0 when there is none. Computed from
    // the clip list on every call.
    std::uint8_t lower() const override;
    std::uint8_t upper() const override;
    std::span<const std::int16_t> GetSamples(std::uint8_t note) override;
    bool GetSamplesAudioThread(std::uint8_t note,
                               std::span<const std::int16_t>& samples) const override;
    // The notes not cached yet, repeats dropped, decoded in order of first
    // appearance.
    void LoadTrackSamples(std::span<const std::uint8_t> notes) override;

    // Decodes the first clip named after `note` into the cache. False, and
    // nothing cached, when there is no such clip (logged once per note) or
    // its data is not loaded (after waiting for a load under way). True also
    // when the note was cached already.
    bool LoadSample(std::uint8_t note);

    // Lets every decoded sample go: the cache empties, reserved loads of
    // the clips are called off and loaded clips go back to Unloaded (to be
    // loaded again when the instrument is chosen again). Only once no voice
    // and no callback can read the bank's samples: the bank is not the
    // active one and the mixer says so (MIDIPlayer::WhenSilent).
    void ReleaseSamples();

    // The background picture: `xmas` before 14 January 2019 00:00 local
    // time, `casual` from then on.
    std::shared_ptr<platform::Sprite> sprite() const;

    // Whether the cache holds the note, and how many notes it holds.
    bool IsCached(std::uint8_t note) const;
    int CachedCount() const;
    // Decodes made so far (successful LoadSample calls that added an entry).
    int DecodeCount() const { return _decodes; }

  protected:
    void OnDestroy() override;

  private:
    using Samples = std::vector<std::int16_t>;

    const Samples* Cached(std::uint8_t note) const;

    // The audio thread reads _samples; _owners keeps the arrays alive and is
    // touched on the main thread only.
    std::array<std::atomic<const Samples*>, NOTES> _samples{};
    std::array<std::shared_ptr<const Samples>, NOTES> _owners;
    std::bitset<NOTES> _reportedMissing;
    int _decodes = 0;
};

}  // namespace Midi
