/*
 * Decodes audio through libsndfile into interleaved samples, kept as float or 16-bit, with one
 * atomic phase deciding who may touch them. A load claims the phase through BeginLoad, or through
 * Reserve and then RunReserved, fills the fields by way of Decode, Finish and Complete, and ends
 * in Settle, which publishes Loaded or Failed and wakes waiting threads. The getters give empty or
 * zero values unless the clip is loaded. Sample buffers are immutable and shared, so Unload drops
 * the clip's own reference while other holders keep theirs.
 */
#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/Pcm16.h"
#include "platform/rx/MainThread.h"
#include "platform/rx/ThreadPool.h"

namespace platform {

namespace {

// A read-only file in memory for sf_open_virtual.
struct MemoryFile {
    // Not owned: the bytes must outlive the libsndfile handle that reads them. Decode closes the
    // handle before it returns.
    std::span<const std::uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

// Seeking exactly to the end is allowed; a target outside the data gives -1 and leaves the
// position alone. With 100 bytes, SEEK_END and -10 lands on 90, and SEEK_CUR with 20 from there is
// refused.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = file->position;
    if (whence == SEEK_END) base = size;
    const sf_count_t target = base + offset;
    if (target < 0 || target > size) return -1;
    file->position = target;
    return target;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    // Reads past the end are shortened and a negative count becomes 0. With 100 bytes and position
    // 90, a request for 64 copies 10, and the next one returns 0, which marks the end.
    const sf_count_t n =
        std::clamp<sf_count_t>(size - file->position, 0, std::max<sf_count_t>(count, 0));
    if (n > 0) std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(n));
    file->position += n;
    return n;
}

// Fills the write slot of SF_VIRTUAL_IO; the file is opened with SFM_READ only.
sf_count_t MemoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t MemoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

// libsndfile keeps the fault of a failed open in one process-wide slot,
// which any other open clears: clips decoding side by side open under this
// lock and read the slot before it is released.
std::mutex g_openMutex;

// What libsndfile's log of the open says of a data chunk cut short
// ("data : 88200 (should be 39956)"): the header's size and what the file
// holds, in bytes; empty when the chunk is whole.
std::string CutDataChunk(SNDFILE* sf) {
    char log[4096] = {};
    sf_command(sf, SFC_GET_LOG_INFO, log, sizeof log);
    const std::string_view text(log);
    const std::size_t at = text.find("\ndata : ");
    if (at == std::string_view::npos) return {};
    // If the line is the last one and has no newline, the length wraps to a huge value and substr
    // stops at the end of the text.
    const std::string_view line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    const std::size_t should = line.find("(should be ");
    if (should == std::string_view::npos) return {};
    // 7 is the length of "data : " and 11 that of "(should be ". The sample line above gives
    // "88200" as stated and "39956" as held.
    const std::string_view stated = line.substr(7, line.find(' ', 7) - 7);
    std::string_view holds = line.substr(should + 11);
    holds = holds.substr(0, holds.find(')'));
    return "its header gives " + std::string(stated) + " data bytes, the file holds " +
           std::string(holds);
}

std::string StemOf(const std::string& assetName) {
    return std::filesystem::path(assetName).stem().string();
}

}  // namespace

AudioClip::AudioClip(Token, std::string name, std::string assetName, Storage storage)
    : _name(std::move(name)), _assetName(std::move(assetName)), _storage(storage) {}

std::shared_ptr<AudioClip> AudioClip::FromAsset(std::string assetName, Storage storage) {
    // Taken before assetName is moved from. "music/theme.ogg" gives "theme".
    std::string name = StemOf(assetName);
    return std::make_shared<AudioClip>(Token{}, std::move(name), std::move(assetName), storage);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<float> samples, Storage storage) {
    auto clip = std::make_shared<AudioClip>(Token{}, std::move(name), std::string(), storage);
    // Passes through the same phases as a load, because Finish and Fail both end by settling the
    // clip.
    clip->BeginLoad();
    if (channels < 1 || frequency < 1) {
        clip->Fail("needs at least one channel and a positive sample rate");
    } else if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        // Five samples in two channels would leave half a frame. An empty vector passes and makes
        // a loaded clip of zero frames.
        clip->Fail("the sample count is not a whole number of frames");
    } else {
        clip->Finish(channels, frequency, std::move(samples));
    }
    // Never null: bad input yields a clip in the Failed state, so callers have to look at
    // loadState.
    return clip;
}

AudioClip::LoadState AudioClip::loadState() const {
    switch (_phase.load()) {
        case Phase::Unloaded:
            return LoadState::Unloaded;
        // A reservation nobody has run yet looks the same to callers as a load in progress.
        case Phase::Reserved:
        case Phase::Loading:
            return LoadState::Loading;
        case Phase::Loaded:
            return LoadState::Loaded;
        case Phase::Failed:
            return LoadState::Failed;
    }
    return LoadState::Failed;
}

int AudioClip::channels() const {
    return isLoaded() ? _channels : 0;
}

std::int64_t AudioClip::frames() const {
    return isLoaded() ? _frames : 0;
}

int AudioClip::frequency() const {
    return isLoaded() ? _frequency : 0;
}

double AudioClip::length() const {
    // The division is sound because a clip only reaches Loaded with a frequency of at least 1.
    // 66150 frames at 44100 Hz give 1.5 seconds.
    return isLoaded() ? static_cast<double>(_frames) / _frequency : 0.0;
}

// Empty for a clip of 16-bit storage, whose data is in samples16. The span does not keep the
// buffer alive; a caller that may outlast an Unload needs sharedSamples.
std::span<const float> AudioClip::samples() const {
    if (!isLoaded() || !_samples) return {};
    return {_samples->data(), _samples->size()};
}

std::shared_ptr<const std::vector<float>> AudioClip::sharedSamples() const {
    return isLoaded() ? _samples : nullptr;
}

std::span<const std::int16_t> AudioClip::samples16() const {
    if (!isLoaded() || !_samples16) return {};
    return {_samples16->data(), _samples16->size()};
}

std::shared_ptr<const std::vector<std::int16_t>> AudioClip::sharedSamples16() const {
    return isLoaded() ? _samples16 : nullptr;
}

// Claims the clip for one load, from Unloaded or, as a retry, from Failed. Of several threads
// calling at once, one exchange wins and the rest get false, as they do while the clip is
// reserved, loading or loaded.
bool AudioClip::BeginLoad(Phase to) {
    Phase expected = Phase::Unloaded;
    if (_phase.compare_exchange_strong(expected, to)) return true;
    // The failed exchange has overwritten `expected` with the phase it found, so it must be set
    // again.
    expected = Phase::Failed;
    return _phase.compare_exchange_strong(expected, to);
}

// Ends a load or an unload. The fields must be final before this call, since the store is what
// makes them visible to threads that then read the phase.
void AudioClip::Settle(Phase phase) {
    _phase.store(phase);
    _phase.notify_all();
}

bool AudioClip::Load() {
    if (isLoaded()) return true;
    // False here can also mean that another load is running or reserved; this does not wait for
    // it, AwaitLoad does.
    if (!BeginLoad()) return false;
    return LoadAsset();
}

bool AudioClip::LoadAsset() {
    // Clips made by FromSamples end here if loaded again after an Unload: their samples have no
    // source to come back from.
    if (_assetName.empty()) return Fail("it has no asset to load");
    const auto bytes = Resources::Bytes(_assetName);
    if (!bytes) return Fail("asset '" + _assetName + "' could not be read");
    return Decode(*bytes);
}

bool AudioClip::LoadFromMemory(std::span<const std::uint8_t> bytes) {
    if (isLoaded()) return true;
    if (!BeginLoad()) return false;
    return Decode(bytes);
}

void AudioClip::LoadAsync() {
    // The captured pointer keeps the clip alive through the worker's load and the posted
    // notification, even if the caller lets go of it.
    auto self = shared_from_this();
    // The worker owns the load from here: the state stays Loading until it
    // is done, so no other load can start meanwhile.
    if (!BeginLoad()) return;
    // Listeners are told through MainThread::Post, not from the worker. The state is read when
    // that call runs, so an Unload in between shows. When BeginLoad refused above, this call
    // publishes nothing.
    ThreadPool::Shared().Submit([self] {
        self->LoadAsset();
        MainThread::Post([self] { self->_onLoaded.Publish(self->loadState()); });
    });
}

// Claims the load without starting it. RunReserved then does the work on the thread that calls it,
// or CancelReserved gives the claim up.
bool AudioClip::Reserve() {
    return BeginLoad(Phase::Reserved);
}

bool AudioClip::RunReserved() {
    Phase expected = Phase::Reserved;
    if (!_phase.compare_exchange_strong(expected, Phase::Loading)) return false;
    LoadAsset();
    // Tells that this call ran the load, not that it succeeded; loadState has the outcome.
    return true;
}

// Works only until RunReserved has taken over. Nobody needs waking, as AwaitLoad blocks on Loading
// and never on Reserved.
bool AudioClip::CancelReserved() {
    Phase expected = Phase::Reserved;
    return _phase.compare_exchange_strong(expected, Phase::Unloaded);
}

bool AudioClip::Unload() {
    Phase expected = Phase::Loaded;
    // Loading while the fields are cleared: no load starts meanwhile.
    if (!_phase.compare_exchange_strong(expected, Phase::Loading)) return false;
    _samples.reset();
    _samples16.reset();
    _channels = 0;
    _frequency = 0;
    _frames = 0;
    Settle(Phase::Unloaded);
    return true;
}

// Runs a pending reservation itself, on the calling thread, instead of waiting for a worker that
// may not have reached it. Otherwise it blocks while another thread loads, and returns at once in
// every other phase.
AudioClip::LoadState AudioClip::AwaitLoad() {
    RunReserved();
    Phase phase = _phase.load();
    while (phase == Phase::Loading) {
        _phase.wait(phase);
        phase = _phase.load();
    }
    // A load called off while this waited reads Unloaded; a new reservation
    // made since reads Loading, and is someone else's to run.
    return loadState();
}

// Expects the phase to be Loading already. Each return goes through Fail or Finish, which settle
// it; a path that skipped both would leave AwaitLoad blocked.
bool AudioClip::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return Fail("the data is empty");
    MemoryFile file{bytes, 0};
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    SF_INFO info{};
    SNDFILE* sf = nullptr;
    std::string openFault;
    {
        std::lock_guard lock(g_openMutex);
        sf = sf_open_virtual(&io, SFM_READ, &info, &file);
        if (!sf) openFault = sf_strerror(nullptr);
    }
    if (!sf) return Fail("cannot decode: " + openFault);
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(sf);
        return Fail("the stream has no channels or no sample rate");
    }
    // Read in chunks: some formats do not state their length up front. A
    // clip of 16-bit storage converts chunk by chunk and never holds the
    // whole clip as float.
    const int channels = info.channels;
    const bool pcm16 = _storage == Storage::Pcm16;
    std::vector<float> samples;
    std::vector<std::int16_t> samples16;
    // The stated length only sizes the buffer up front. A count of zero, or of 2^31 frames and
    // more, which includes SF_COUNT_MAX, is ignored and the vector grows as data arrives.
    if (info.frames > 0 && info.frames < (sf_count_t{1} << 31)) {
        const auto count =
            static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(channels);
        if (pcm16) {
            samples16.reserve(count);
        } else {
            samples.reserve(count);
        }
    }
    constexpr sf_count_t CHUNK_FRAMES = 4096;
    std::vector<float> chunk(static_cast<std::size_t>(CHUNK_FRAMES * channels));
    for (;;) {
        // Counts frames, not samples: 1000 stereo frames fill 2000 floats of the chunk. Zero means
        // either the end or an error, told apart by sf_error after the loop.
        const sf_count_t got = sf_readf_float(sf, chunk.data(), CHUNK_FRAMES);
        if (got <= 0) break;
        const auto count = static_cast<std::size_t>(got * channels);
        if (pcm16) {
            const std::size_t at = samples16.size();
            samples16.resize(at + count);
            Pcm16::FromFloat(chunk.data(), samples16.data() + at, count);
        } else {
            samples.insert(samples.end(), chunk.begin(),
                           chunk.begin() + static_cast<std::ptrdiff_t>(count));
        }
    }
    // The error, its text and the log all belong to the handle, so they are fetched before
    // sf_close frees it.
    const int error = sf_error(sf);
    std::string errorText = error != SF_ERR_NO_ERROR ? sf_strerror(sf) : "";
    const std::string cutChunk = CutDataChunk(sf);
    sf_close(sf);
    if (error != SF_ERR_NO_ERROR) return Fail("decoding failed: " + errorText);
    const std::size_t sampleCount = pcm16 ? samples16.size() : samples.size();
    if (sampleCount == 0) return Fail("it holds no audio frames");
    // A file cut short decodes without an error: a WAV's data chunk holds
    // less than its header says, a stream gives fewer frames than its header
    // promised, or (an Ogg stream without its last page) no length at all.
    // It plays, but not without a word.
    const auto got = static_cast<sf_count_t>(sampleCount / static_cast<std::size_t>(channels));
    std::string promised = cutChunk;
    // Tested first because SF_COUNT_MAX is also greater than `got` and would be printed as if it
    // were a real length. Either case replaces the text from CutDataChunk. A header of 44100
    // frames with 30000 decoded warns with both numbers.
    if (info.frames == SF_COUNT_MAX)
        promised = "the stream gives no length (its end is missing?)";
    else if (got < info.frames)
        promised = "its header gives " + std::to_string(info.frames);
    if (!promised.empty()) {
        const std::string source = _assetName.empty() ? "" : " (asset '" + _assetName + "')";
        Log::Warning("audio clip '" + _name + "'" + source + ": " + std::to_string(got) +
                     " frames decoded, " + promised + "; it plays short");
    }
    // The vector's element type picks the Finish overload, so samples already converted are not
    // converted again.
    if (pcm16) return Finish(channels, info.samplerate, std::move(samples16));
    return Finish(channels, info.samplerate, std::move(samples));
}

bool AudioClip::Finish(int channels, int frequency, std::vector<float> samples) {
    // Reached for float input to a 16-bit clip, as from FromSamples; Decode converts such clips
    // chunk by chunk before it gets here.
    if (_storage == Storage::Pcm16) {
        std::vector<std::int16_t> converted(samples.size());
        Pcm16::FromFloat(samples.data(), converted.data(), samples.size());
        return Finish(channels, frequency, std::move(converted));
    }
    // Counted before the move, which leaves `samples` without its contents.
    const std::size_t count = samples.size();
    _samples = std::make_shared<const std::vector<float>>(std::move(samples));
    return Complete(channels, frequency, count);
}

bool AudioClip::Finish(int channels, int frequency, std::vector<std::int16_t> samples) {
    const std::size_t count = samples.size();
    _samples16 = std::make_shared<const std::vector<std::int16_t>>(std::move(samples));
    return Complete(channels, frequency, count);
}

// Last step of every successful load. The buffer is already in place and `channels` is at least 1,
// checked by Decode and FromSamples. 88200 samples in 2 channels make 44100 frames.
bool AudioClip::Complete(int channels, int frequency, std::size_t sampleCount) {
    _channels = channels;
    _frequency = frequency;
    _frames = static_cast<std::int64_t>(sampleCount) / channels;
    if (frequency != AudioFormat::SAMPLE_RATE) {
        Log::Warning("audio clip '" + _name + "' is at " + std::to_string(frequency) +
                     " Hz, the output at " + std::to_string(AudioFormat::SAMPLE_RATE) +
                     " Hz: it plays without resampling, at the wrong pitch and speed");
    }
    // Has to come last: from here on other threads may read the fields set above.
    Settle(Phase::Loaded);
    return true;
}

// Logs the reason before waiting threads wake, and returns false so that callers can return its
// result directly. A failed clip can be loaded again, since BeginLoad accepts Failed.
bool AudioClip::Fail(const std::string& reason) {
    const std::string source = _assetName.empty() ? "" : " (asset '" + _assetName + "')";
    Log::Error("audio clip '" + _name + "'" + source + ": " + reason);
    Settle(Phase::Failed);
    return false;
}

}  // namespace platform
