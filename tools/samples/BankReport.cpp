/*
 * Decodes each expected clip, measures it, compares it with the limits and prints the outcome.
 * Measurements flow from single notes into per-instrument ranges, and from there into the ranges
 * over all instruments. A missing or out-of-limits clip turns the return value false but does not
 * stop the report, so one run lists every failure.
 */
#include "BankReport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

#include "AudioFile.h"
#include "Loudness.h"

namespace samples {

namespace {

// Starts inverted, so the first Add sets both ends and Any is false until then. After one value of
// -20 both ends are -20 and the spread is 0.
struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Add(double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    bool Any() const { return high >= low; }
    double Spread() const { return Any() ? high - low : 0.0; }
};

// The attribute lets the compiler check the arguments against the format string. The buffer holds
// 255 characters and a terminator; vsnprintf cuts longer text instead of overrunning it.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    return line;
}

std::uintmax_t FolderBytes(const std::filesystem::path& dir) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    // With the error_code overload a missing folder does not throw: the loop is not entered and
    // the size is 0.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) bytes += it->file_size(ec);
    }
    return bytes;
}

}  // namespace

bool BankReport::Print(std::span<const Instrument> instruments,
                       const std::filesystem::path& samplesDir, std::ostream& out) const {
    bool ok = true;
    Range allLevels;
    Range allSeconds;
    for (const Instrument& instrument : instruments) {
        Range levels;
        Range seconds;
        Range leads;
        Range peaks;
        const std::filesystem::path dir = samplesDir / std::string(instrument.name);
        for (int note = instrument.lowNote; note <= instrument.highNote; ++note) {
            const std::filesystem::path file = dir / (std::to_string(note) + ".ogg");
            std::string error;
            const auto clip = AudioFile::Read(file, error);
            if (!clip) {
                out << "FAIL " << error << "\n";
                ok = false;
                // The note is left out of the ranges, so the summary line describes the clips that
                // could be decoded.
                continue;
            }
            const double level = Loudness::LoudestWindowDb(*clip, _settings.windowSeconds);
            // Frame index to seconds: an onset at frame 441 of a 44100 Hz clip is a lead of 0.01
            // s, half of the default limit.
            const double lead =
                static_cast<double>(Loudness::OnsetFrame(*clip, _settings.onsetDb)) / clip->rate;
            const double peak = Loudness::PeakDb(*clip);
            // The last millisecond, against the peak: a clip that stops on a
            // sounding sample clicks.
            StereoClip last;
            last.rate = clip->rate;
            // Integer division gives 44 frames at 44100 Hz, hence 88 interleaved samples. The
            // minimum keeps the start iterator inside a clip shorter than that.
            const std::size_t endCount = std::min<std::size_t>(
                clip->samples.size(), 2 * static_cast<std::size_t>(clip->rate / 1000));
            last.samples.assign(clip->samples.end() - static_cast<std::ptrdiff_t>(endCount),
                                clip->samples.end());
            const double endDb = Loudness::PeakDb(last) - peak;
            levels.Add(level);
            seconds.Add(clip->seconds());
            leads.Add(lead);
            peaks.Add(peak);
            // With the default settings a level from -23 to -17 dB passes, and a last millisecond
            // peaking at -75 dB under a clip peak of -6 dB gives -69, well below the -50 limit.
            // The peak must be strictly under full scale.
            const bool inLimits = clip->rate == 44100 &&
                                  std::abs(level - _settings.targetDb) <= _settings.toleranceDb &&
                                  clip->seconds() <= _settings.maxSeconds &&
                                  lead <= _settings.maxLeadSeconds && peak < 0.0 &&
                                  endDb <= _settings.endDb;
            if (!inLimits) ok = false;
            // Failing notes are printed even when the per-note listing is off.
            if (_settings.perNote || !inLimits) {
                out << Format(
                    "%s %-8s %3d  level %6.2f dB  peak %6.2f dB  %.3f s  lead %4.1f ms  end %6.1f "
                    "dB  %d Hz\n",
                    inLimits ? "    " : "FAIL", std::string(instrument.name).c_str(), note, level,
                    peak, clip->seconds(), lead * 1000.0, endDb, clip->rate);
            }
        }
        // Without a decoded clip the ranges still hold their infinities, which must reach neither
        // the summary nor the overall ranges.
        if (!levels.Any()) {
            out << std::string(instrument.name) << ": no clips in " << dir.string() << "\n";
            continue;
        }
        // Adding the two extremes is enough to merge a whole range into the overall one.
        allLevels.Add(levels.low);
        allLevels.Add(levels.high);
        allSeconds.Add(seconds.low);
        allSeconds.Add(seconds.high);
        out << Format(
            "%-8s notes %d-%d  level %.2f … %.2f dB (spread %.2f dB)  length %.2f … %.2f s  "
            "lead ≤ %.1f ms  peak ≤ %.2f dB  %.2f MB\n",
            std::string(instrument.name).c_str(), instrument.lowNote, instrument.highNote,
            levels.low, levels.high, levels.Spread(), seconds.low, seconds.high,
            leads.high * 1000.0, peaks.high, static_cast<double>(FolderBytes(dir)) / 1e6);
    }
    // The size here covers everything under samplesDir, including folders of instruments that were
    // not passed in.
    out << Format(
        "all      level %.2f … %.2f dB (spread %.2f dB, target %.1f)  length %.2f … %.2f s  "
        "%.2f MB in %s\n",
        allLevels.low, allLevels.high, allLevels.Spread(), _settings.targetDb, allSeconds.low,
        allSeconds.high, static_cast<double>(FolderBytes(samplesDir)) / 1e6, samplesDir.c_str());
    return ok;
}

}  // namespace samples
