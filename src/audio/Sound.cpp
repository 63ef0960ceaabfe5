/*
 * Turns clips named by note number into decoded stereo arrays and keeps them in a table indexed by
 * note. On the main thread, a request for one note or a whole song ends in LoadSample, which finds
 * the clip, waits for it, decodes it and publishes a pointer. The audio thread only looks pointers
 * up and never triggers a decode. ReleaseSamples undoes all this, and a bank being destroyed first
 * leaves the player.
 */
#include "audio/Sound.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

#include "audio/Extension.h"
#include "audio/GStringsExtensions.h"
#include "audio/MIDIPlayer.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"

namespace Midi {

namespace {

// The note a clip name stands for, or -1.
int NoteOfName(const std::string& name) {
    int value = -1;
    const char* end = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(name.data(), end, value);
    // The whole name has to be a number: "40b" stops the parse early and "300" does not fit a
    // byte, so both give -1.
    if (ec != std::errc() || ptr != end || name.empty() || value < 0 || value > 255) return -1;
    return value;
}

const char* InstrumentName(Instrument g) {
    switch (g) {
        case Instrument::Acoustic:
            return "acoustic";
        case Instrument::Bass:
            return "bass";
        case Instrument::Electro:
            return "electro";
        case Instrument::Rock:
            return "rock";
    }
    return "?";
}

}  // namespace

Sound::Sound(Instrument instrument, std::vector<std::shared_ptr<platform::AudioClip>> clipList,
             std::shared_ptr<platform::Sprite> casualPicture,
             std::shared_ptr<platform::Sprite> xmasPicture)
    : clips(std::move(clipList)),
      guitar(instrument),
      casual(std::move(casualPicture)),
      xmas(std::move(xmasPicture)) {}

// Written out because atomics cannot be copied. The clip objects themselves are shared, so
// ReleaseSamples on one bank also unloads the clips of its copy.
Sound::Sound(const Sound& other)
    : Component(other),
      IMIDI2AudioSource(other),
      clips(other.clips),
      guitar(other.guitar),
      casual(other.casual),
      xmas(other.xmas) {}

Sound::~Sound() {
    // A bank made outside a scene (a tool, a test) is released here.
    MIDIPlayer::ReleaseBank(this);
}

void Sound::OnDestroy() {
    // The destructor makes the same call again later, so ReleaseBank has to accept a bank that was
    // already released.
    MIDIPlayer::ReleaseBank(this);
}

std::vector<std::shared_ptr<platform::AudioClip>> Sound::ClipsFromAssets(std::string_view folder,
                                                                         int low, int high) {
    std::vector<std::shared_ptr<platform::AudioClip>> out;
    for (int note = low; note <= high; ++note) {
        out.push_back(platform::AudioClip::FromAsset(
            std::string(folder) + "/" + std::to_string(note), platform::AudioClip::Storage::Pcm16));
    }
    return out;
}

int Sound::Strings(std::uint8_t note) const {
    return GStrings::Extensions::GetStringIdx(note);
}

std::uint8_t Sound::lower() const {
    int best = -1;
    for (const auto& clip : clips) {
        if (!clip) continue;
        const int note = NoteOfName(clip->name());
        // A negative `best` means no number has been found yet, so the first one is taken whatever
        // its size.
        if (note >= 0 && (best < 0 || note < best)) best = note;
    }
    return static_cast<std::uint8_t>(best < 0 ? 0 : best);
}

std::uint8_t Sound::upper() const {
    int best = -1;
    for (const auto& clip : clips) {
        if (!clip) continue;
        best = std::max(best, NoteOfName(clip->name()));
    }
    return static_cast<std::uint8_t>(best < 0 ? 0 : best);
}

const Sound::Samples* Sound::Cached(std::uint8_t note) const {
    if (note >= NOTES) return nullptr;
    // Acquire pairs with the release store in LoadSample: whoever sees the pointer also sees the
    // finished array behind it.
    return _samples[note].load(std::memory_order_acquire);
}

std::span<const std::int16_t> Sound::GetSamples(std::uint8_t note) {
    if (!Cached(note) && !LoadSample(note)) return {};
    return *Cached(note);
}

bool Sound::GetSamplesAudioThread(std::uint8_t note, std::span<const std::int16_t>& samples) const {
    const Samples* cached = Cached(note);
    samples = cached ? std::span<const std::int16_t>(*cached) : std::span<const std::int16_t>();
    return cached != nullptr;
}

void Sound::LoadTrackSamples(std::span<const std::uint8_t> notes) {
    std::bitset<256> seen;
    for (const std::uint8_t note : notes) {
        if (seen[note]) continue;
        // Marked before the attempt, so a note that cannot be loaded is tried once per call,
        // however often the song repeats it.
        seen[note] = true;
        if (!Cached(note)) LoadSample(note);
    }
}

bool Sound::LoadSample(std::uint8_t note) {
    if (Cached(note)) return true;
    const std::string name = std::to_string(note);
    std::shared_ptr<platform::AudioClip> clip;
    for (const auto& c : clips) {
        if (c && c->name() == name) {
            clip = c;
            break;
        }
    }
    if (!clip || note >= NOTES) {
        // The range test comes first because _reportedMissing has only NOTES bits.
        if (note < NOTES && !_reportedMissing[note]) {
            _reportedMissing[note] = true;
            platform::Log::Warning(std::string("sample bank ") + InstrumentName(guitar) +
                                   ": no clip for note " + name);
        }
        return false;
    }
    // A clip still loading is waited for (or decoded here, if no worker has
    // begun it): the note sounds late rather than not at all.
    clip->AwaitLoad();
    std::shared_ptr<const Samples> owner = Extension::GetSamplesInStereo(clip);
    // The slot stays null after a failure, so a later call tries again, and a cached array is
    // never empty.
    if (!owner || owner->empty()) return false;
    // The local `owner` keeps the array alive until _owners takes it over; moving a shared_ptr
    // does not move the array, so the published pointer stays valid.
    _samples[note].store(owner.get(), std::memory_order_release);
    _owners[note] = std::move(owner);
    ++_decodes;
    return true;
}

void Sound::ReleaseSamples() {
    for (int note = 0; note < NOTES; ++note) {
        // The pointer is cleared before its array is freed, so no new lookup can find freed
        // memory. A reader that fetched it earlier is not covered, hence the need for silence.
        _samples[static_cast<std::size_t>(note)].store(nullptr, std::memory_order_release);
        _owners[static_cast<std::size_t>(note)].reset();
    }
    for (const auto& clip : clips) {
        if (!clip) continue;
        clip->CancelReserved();
        clip->Unload();
    }
}

std::shared_ptr<platform::Sprite> Sound::sprite() const {
    constexpr platform::LocalDateTime XMAS_END{2019, 1, 14, 0, 0, 0, 0};
    const platform::LocalDateTime now = platform::Application::Now();
    // Compare the date and time only: the weekday is derived from them.
    const auto key = [](const platform::LocalDateTime& t) {
        return std::array<int, 6>{t.year, t.month, t.day, t.hour, t.minute, t.second};
    };
    // Arrays compare element by element, year first: 13 January 23:59:59 is still below the limit,
    // while midnight equals it and gives `casual`.
    return key(now) < key(XMAS_END) ? xmas : casual;
}

bool Sound::IsCached(std::uint8_t note) const {
    return Cached(note) != nullptr;
}

// Counts the slots filled now, whereas _decodes is not reset by ReleaseSamples: ten notes decoded,
// released and decoded again give 10 here and 20 there.
int Sound::CachedCount() const {
    int count = 0;
    for (int note = 0; note < NOTES; ++note)
        count += Cached(static_cast<std::uint8_t>(note)) ? 1 : 0;
    return count;
}

}  // namespace Midi
