// A sound: interleaved float samples with a channel count and a sample rate,
// decoded with libsndfile (OGG Vorbis, FLAC, WAV) from an asset or from bytes
// in memory, or made from samples given in code (tests, generated sounds).
//
// A clip is shared (std::shared_ptr) and its samples are immutable once it
// is Loaded: from then on any thread, the audio thread included, may read
// them without a lock. channels(), frames(), frequency() and samples() report
// 0 / empty until the state is Loaded. A clip loads at most once; a failed
// load may be tried again.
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
    enum class LoadState { Unloaded, Loading, Loaded, Failed };

    // A clip of the asset `assetName` (a Resources name such as
    // "samples/acoustic/40"), not loaded yet. Its name is the last part of
    // the asset name without an extension ("40"). any thread
    static std::shared_ptr<AudioClip> FromAsset(std::string assetName);
    // A Loaded clip of `samples` (interleaved, `channels` per frame). A
    // channel count below 1, a rate below 1 or a sample count that is not a
    // whole number of frames gives a Failed clip and a log line. any thread
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<float> samples);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // any thread
    const std::string& name() const { return _name; }
    const std::string& assetName() const { return _assetName; }
    LoadState loadState() const { return _loadState.load(); }
    bool isLoaded() const { return loadState() == LoadState::Loaded; }
    int channels() const;
    std::int64_t frames() const;
    int frequency() const;
    // Seconds: frames ÷ frequency.
    double length() const;
    // The interleaved samples; empty unless Loaded. The array never changes.
    std::span<const float> samples() const;
    // The same array as a shared owner (null unless Loaded): the mixer keeps
    // it alive while a voice plays it.
    std::shared_ptr<const std::vector<float>> sharedSamples() const;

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

  private:
    struct Token {};

  public:
    // Use FromAsset / FromSamples.
    AudioClip(Token, std::string name, std::string assetName);

  private:
    // Moves Unloaded or Failed to Loading; false when the clip is Loaded or
    // loading already.
    bool BeginLoad();
    // Decodes `bytes` into the clip; only while Loading.
    bool Decode(std::span<const std::uint8_t> bytes);
    // Stores the decoded clip and publishes Loaded; only while Loading.
    bool Finish(int channels, int frequency, std::vector<float> samples);
    bool Fail(const std::string& reason);

    const std::string _name;
    const std::string _assetName;
    std::atomic<LoadState> _loadState{LoadState::Unloaded};
    // Written only while Loading, read only once Loaded.
    int _channels = 0;
    int _frequency = 0;
    std::int64_t _frames = 0;
    std::shared_ptr<const std::vector<float>> _samples;
    EventStream<LoadState> _onLoaded;
};

}  // namespace platform
