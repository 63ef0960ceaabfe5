// The game's audio engine: one 256-frame callback of the voice mixer with 32
// voices sounding, and loading a 10 000-event song as the game does (two
// parses, merge and fold, timing at the song's tempo).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/MIDIPlayer.h"
#include "audio/Sound.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace {

using Midi::MIDIPlayer;

// Builds a MIDI variable-length quantity from its last byte forward: the low seven bits go in
// first with the top bit clear, which marks the end, and each higher group is put in front with
// 0x80 set. 480 (0x1E0) gives 0x83 0x60; zero still gives one byte.
std::vector<std::uint8_t> Vlq(std::uint32_t value) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(value & 0x7F)};
    while ((value >>= 7) != 0)
        out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

// A two-track song of `events` note events (half note-ons, half note-offs)
// spread over notes 20–107, 120 bpm, 480 ticks per quarter.
std::vector<std::uint8_t> GeneratedSong(int events) {
    // Header chunk: length 6, format 1, two tracks, and a division of 0x01E0 = 480 ticks per
    // quarter.
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0};
    for (int track = 0; track < 2; ++track) {
        std::vector<std::uint8_t> body;
        // The tempo event sits in the first track alone: 0x07A120 = 500 000 µs per quarter, which
        // is 120 bpm.
        if (track == 0) body.insert(body.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
        // Each pass writes an on and an off, and there are two tracks, hence events / 4: 10 000
        // gives 2 500 notes per track. A count that is not a multiple of 4 is rounded down.
        for (int i = 0; i < events / 4; ++i) {
            // 7 and 88 share no factor, so a track goes through all 88 notes before repeating one;
            // the offset of 5 keeps the two tracks on different notes at the same tick.
            const auto note = static_cast<std::uint8_t>(20 + (i * 7 + track * 5) % 88);
            for (const auto& part : {Vlq(60), std::vector<std::uint8_t>{0x90, note, 90}, Vlq(60),
                                     std::vector<std::uint8_t>{0x80, note, 0}}) {
                body.insert(body.end(), part.begin(), part.end());
            }
        }
        // A track must close with the end-of-track event, here at delta 0.
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        const auto size = static_cast<std::uint32_t>(body.size());
        // The length comes before the body in the file, high byte first, so the body is built in
        // full beforehand.
        for (int s = 3; s >= 0; --s) out.push_back(static_cast<std::uint8_t>(size >> (8 * s)));
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

void BM_MixerCallback32Voices(benchmark::State& state) {
    platform::SceneManager::ResetRunState();
    platform::AudioMixer mixer;
    auto* object = platform::SceneManager::Current().CreateObject("MIDIPlayer");
    auto* player = object->AddComponent<MIDIPlayer>(&mixer);
    std::vector<std::shared_ptr<platform::AudioClip>> clips;
    for (int note = 40; note <= 88; ++note) {
        clips.push_back(platform::AudioClip::FromSamples(
            std::to_string(note), 2, 44100, std::vector<float>(44100 * 20 * 2, 0.01f)));
    }
    auto* bank = object->AddComponent<Midi::Sound>(Midi::Instrument::Acoustic, clips);
    MIDIPlayer::inst.store(bank);
    MIDIPlayer::song2.store(state.range(0) != 0);
    std::vector<float> buffer(256 * 2);
    // 32 voices from their first frame; a clip lasts 20 s, about 3 400
    // callbacks, so they are started again before they run out.
    const auto start32 = [&] {
        player->ForceStop();
        for (int note = 40; note < 72; ++note)
            MIDIPlayer::AddVoice(static_cast<std::uint8_t>(note), note);
        player->Play();
        // This untimed callback comes before the count is read, so v2c is checked with the voices
        // already in the mix.
        player->AudioCallback(buffer, 2);
        return player->v2c.load() == 32;
    };
    // An error set before the loop makes it run zero times, while the clean-up below still
    // happens.
    if (!start32()) state.SkipWithError("32 voices expected");
    int callbacks = 0;
    for (auto _ : state) {
        // 3 000 callbacks use 768 000 of a clip's 882 000 frames, so no voice reaches its end
        // inside the timing.
        if (++callbacks == 3000) {
            state.PauseTiming();
            start32();
            callbacks = 0;
            state.ResumeTiming();
        }
        player->AudioCallback(buffer, 2);
        benchmark::DoNotOptimize(buffer.data());
    }
    // The static pointer would outlive the bank, so it is cleared before the scene that holds the
    // bank is reset.
    MIDIPlayer::inst.store(nullptr);
    platform::SceneManager::ResetRunState();
}
// Argument: the string envelopes of Song2 mode apply (1) or not (0).
BENCHMARK(BM_MixerCallback32Voices)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LoadSong10000Events(benchmark::State& state) {
    platform::SceneManager::ResetRunState();
    platform::AudioMixer mixer;
    auto* object = platform::SceneManager::Current().CreateObject("MIDIPlayer");
    object->AddComponent<MIDIPlayer>(&mixer);
    const std::vector<std::uint8_t> bytes = GeneratedSong(10000);
    for (auto _ : state) {
        // Both parses belong inside the loop: the results are moved into LoadMidiNMT, so neither
        // can be used for a second iteration.
        auto origin = MIDIPlayer::GetMidi(bytes);
        auto working = MIDIPlayer::GetMidi(bytes);
        if (!origin || !working) {
            state.SkipWithError("song did not parse");
            break;
        }
        benchmark::DoNotOptimize(
            MIDIPlayer::LoadMidiNMT(std::move(*origin), std::move(*working), 44100, 40, 88));
    }
    platform::SceneManager::ResetRunState();
}
BENCHMARK(BM_LoadSong10000Events)->Unit(benchmark::kMillisecond);

}  // namespace
