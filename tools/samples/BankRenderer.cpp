/*
 * Renders an instrument's note range to Ogg files. Render hands note indices to worker threads;
 * RenderNote takes one note through RenderRaw, the shaper and the Ogg writer; RenderRaw passes
 * through temporary MIDI and WAV files in the work folder. A failure is recorded as text in that
 * note's result, so the other notes still get rendered. The workers write to one results vector
 * whose size is fixed before they start, and clips outside the range are removed after they have
 * joined.
 */
#include "BankRenderer.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "AudioFile.h"
#include "NoteMidi.h"

namespace samples {

bool BankRenderer::RenderRaw(int program, int note, StereoClip& clip, std::string& error) const {
    // Program 25, note 40 gives "p25_n40", so threads on different notes of one program use
    // separate files. Two simultaneous calls for the same program and note would share paths and
    // must not use the same work folder.
    const std::string stem = "p" + std::to_string(program) + "_n" + std::to_string(note);
    const std::filesystem::path midi = _workDir / (stem + ".mid");
    const std::filesystem::path wav = _workDir / (stem + ".wav");
    const NoteMidi file(program, note, _settings.velocity, _settings.holdSeconds,
                        _settings.tailSeconds);
    // The raw files are only needed within this call, whatever its outcome.
    struct Cleanup {
        const std::filesystem::path& midi;
        const std::filesystem::path& wav;
        ~Cleanup() {
            // The error_code overloads keep the destructor from throwing, and a WAV that was not
            // written is simply not there to remove.
            std::error_code ec;
            std::filesystem::remove(midi, ec);
            std::filesystem::remove(wav, ec);
        }
    } cleanup{midi, wav};
    if (!file.Write(midi)) {
        error = "cannot write " + midi.string();
        return false;
    }
    if (!_fluid.Render(midi, wav, error)) return false;
    auto decoded = AudioFile::Read(wav, error);
    if (!decoded) return false;
    clip = std::move(*decoded);
    return true;
}

NoteResult BankRenderer::RenderNote(const Instrument& instrument, int note,
                                    const std::filesystem::path& outDir) const {
    NoteResult result;
    result.note = note;
    StereoClip clip;
    if (!RenderRaw(instrument.program, note, clip, result.error)) return result;
    result.shape = _shaper.Shape(clip);
    if (result.shape.silent) {
        result.error = "note " + std::to_string(note) + " rendered silent";
        return result;
    }
    result.ok = AudioFile::WriteOgg(outDir / (std::to_string(note) + ".ogg"), clip,
                                    _settings.oggQuality, result.error);
    return result;
}

void BankRenderer::RemoveStale(const Instrument& instrument, const std::filesystem::path& outDir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(outDir, ec)) {
        const std::filesystem::path& path = entry.path();
        const std::string stem = path.stem().string();
        // An empty stem would pass all_of and make stoi throw, and three digits at most keep stoi
        // in range. So "40.ogg" is considered, while "take2.ogg" and "1000.ogg" are left alone.
        if (path.extension() != ".ogg" || stem.empty() || stem.size() > 3 ||
            !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        const int note = std::stoi(stem);
        if (note < instrument.lowNote || note > instrument.highNote) {
            std::filesystem::remove(path, ec);
        }
    }
}

std::vector<NoteResult> BankRenderer::Render(const Instrument& instrument,
                                             const std::filesystem::path& outDir) const {
    // Both ends of the range count: notes 40 to 88 give 49 slots, and slot i belongs to note 40 +
    // i. highNote must not be below lowNote.
    std::vector<NoteResult> results(
        static_cast<std::size_t>(instrument.highNote - instrument.lowNote + 1));
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        for (std::size_t i = 0; i < results.size(); ++i) {
            results[i].note = instrument.lowNote + static_cast<int>(i);
            results[i].error = outDir.string() + ": " + ec.message();
        }
        return results;
    }

    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic increment gives each index to one thread, so the threads write different
        // elements and need no lock.
        for (std::size_t i = next++; i < results.size(); i = next++) {
            results[i] = RenderNote(instrument, instrument.lowNote + static_cast<int>(i), outDir);
        }
    };
    const int jobs = std::clamp(_settings.jobs, 1, 64);
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
    // The calling thread works too, which is why the loop above starts at 1: four jobs mean three
    // extra threads.
    work();
    for (std::thread& t : threads) t.join();
    RemoveStale(instrument, outDir);
    return results;
}

}  // namespace samples
