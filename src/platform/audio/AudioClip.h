// A sound: interleaved samples with a channel count and a sample rate,
// decoded with libsndfile (OGG Vorbis, FLAC, WAV) from an asset or from bytes
// in memory, or made from samples given in code (tests, generated sounds).
// The samples are kept in the storage chosen at creation: float, or signed
// 16-bit values (Pcm16: half the memory, for recordings made from 16-bit
// sources, such as the instruments' notes).
//
// A clip is shared (std::shared_ptr) and its samples are immutable once it
// is Loaded: from then on any thread, the audio thread included, may read
// them without a lock. channels(), frames(), frequency() and samples() report
// 0 / empty until the state is Loaded. A clip loads at most once, until its
// owner lets the samples go (Unload); a failed load may be tried again.
//
// A load may also be reserved (Reserve) and run later, by whoever comes
// first: a worker that was handed it (RunReserved), or a reader that needs
// the samples now (AwaitLoad, which decodes a reserved load itself and waits
// for one that runs elsewhere). A reserved load that nobody has begun can be
// called off (CancelReserved), which puts the clip back to Unloaded.
//
// Decoding faults are logged with the clip's name and the reason, and leave
// the clip Failed. A clip whose rate is not the output rate (44 100 Hz) is
// logged when it loads: the mixer plays it without resampling.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/rx/EventStream.h"

namespace platform {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
  public:
    // A reserved load reads Loading, from its reservation until it is done
    // (or called off).
    enum class LoadState { Unloaded, Loading, Loaded, Failed };
    // How the decoded samples are kept: as float, or as 16-bit values
    // (converted as Pcm16 says).
    enum class Storage { Float, Pcm16 };

    // A clip of the asset `assetName` (a Resources name such as
    // "samples/acoustic/40"), not loaded yet. Its name is the last part of
    // the asset name without an extension ("40"). any thread
    static std::shared_ptr<AudioClip> FromAsset(std::string assetName,
                                                Storage storage = Storage::Float);
    // A Loaded clip of `samples` (interleaved, `channels` per frame), kept
    // in `storage`. A channel count below 1, a rate below 1 or a sample
    // count that is not a whole number of frames gives a Failed clip and a
    // log line. any thread
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<float> samples,
                                                  Storage storage = Storage::Float);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // any thread
    const std::string& name() const { return _name; }
    const std::string& assetName() const { return _assetName; }
    Storage storage() const { return _storage; }
    LoadState loadState() const;
    bool isLoaded() const { return loadState() == LoadState::Loaded; }
    int channels() const;
    std::int64_t frames() const;
    int frequency() const;
    // Seconds: frames ÷ frequency.
    double length() const;
    // The interleaved samples; empty unless Loaded with float storage. The
    // array never changes.
    std::span<const float> samples() const;
    // The same array as a shared owner (null unless Loaded with float
    // storage): the mixer keeps it alive while a voice plays it.
    std::shared_ptr<const std::vector<float>> sharedSamples() const;
    // The same two for a clip of Pcm16 storage.
    std::span<const std::int16_t> samples16() const;
    std::shared_ptr<const std::vector<std::int16_t>> sharedSamples16() const;

    // Decodes the asset now, on the calling thread. True when the clip is
    // Loaded afterwards (also when it already was); false when the asset is
    // missing or does not decode, when the clip has no asset, or while
    // another load of it runs. any thread
    bool Load();
    // Decodes `bytes` (a whole file in memory) now, as Load does with the
    // asset's bytes. any thread
    bool LoadFromMemory(std::span<const std::uint8_t> bytes);
    // Starts Load on a worker of ThreadPool::Shared() and returns at once;
    // the state reads Loading until the worker is done. The outcome (Loaded
    // or Failed) is then published on `onLoaded` on the main thread. A clip
    // that is Loaded or already loading publishes nothing new. any thread
    void LoadAsync();
    // Published on the main thread when an asynchronous load ends.
    EventStream<LoadState>& onLoaded() { return _onLoaded; }

    // Reserves a load of the asset (the clip reads Loading from now on) to
    // be run by RunReserved or AwaitLoad, or called off by CancelReserved.
    // False when the clip is Loaded or loading already. any thread
    bool Reserve();
    // Runs the reserved load on the calling thread unless someone has begun
    // it or called it off. True when this call ran it. any thread
    bool RunReserved();
    // Calls the reserved load off unless it has begun: the clip goes back to
    // Unloaded. True when it was called off. any thread
    bool CancelReserved();
    // Runs a reserved load that nobody has begun here, waits for a load that
    // runs on another thread to end, and returns the state then (Loaded,
    // Failed, or Unloaded for a load called off or never asked for). any
    // thread but the audio thread
    LoadState AwaitLoad();
    // Lets a Loaded clip's samples go and puts it back to Unloaded, to be
    // loaded again later; those who hold sharedSamples() /
    // sharedSamples16() keep their array. Only while nobody reads the
    // samples through samples() / samples16(). False when it was not
    // Loaded. any thread
    bool Unload();

  private:
    struct Token {};

  public:
    // Use FromAsset / FromSamples.
    AudioClip(Token, std::string name, std::string assetName, Storage storage);

  private:
    // LoadState with a reserved load that has not begun told apart (it reads
    // Loading). int-sized, for the wait on it.
    enum class Phase : int { Unloaded, Reserved, Loading, Loaded, Failed };

    // Moves Unloaded or Failed to `to`; false when the clip is Loaded or
    // loading already.
    bool BeginLoad(Phase to = Phase::Loading);
    // Reads the asset and decodes it; only while Loading.
    bool LoadAsset();
    // Decodes `bytes` into the clip; only while Loading.
    bool Decode(std::span<const std::uint8_t> bytes);
    // Store the decoded clip (float samples are converted for Pcm16
    // storage) and publish Loaded; only while Loading.
    bool Finish(int channels, int frequency, std::vector<float> samples);
    bool Finish(int channels, int frequency, std::vector<std::int16_t> samples);
    bool Complete(int channels, int frequency, std::size_t sampleCount);
    bool Fail(const std::string& reason);
    // Leaves Loading for `phase` and wakes those waiting in AwaitLoad.
    void Settle(Phase phase);

    const std::string _name;
    const std::string _assetName;
    const Storage _storage;
    std::atomic<Phase> _phase{Phase::Unloaded};
    // Written only while Loading, read only once Loaded.
    int _channels = 0;
    int _frequency = 0;
    std::int64_t _frames = 0;
    std::shared_ptr<const std::vector<float>> _samples;
    std::shared_ptr<const std::vector<std::int16_t>> _samples16;
    EventStream<LoadState> _onLoaded;
};

}  // namespace platform
