// fretline-samples: renders the instrument clips of assets/samples from a
// General MIDI SoundFont with FluidSynth, and measures them. See README.md.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "BankRenderer.h"
#include "BankReport.h"
#include "ClipShaper.h"
#include "FluidRenderer.h"
#include "Instrument.h"
#include "NoiseMeter.h"

namespace {

using samples::INSTRUMENTS;

constexpr const char* USAGE =
    "usage: fretline-samples render [--only NAME] [options]   render, shape and write the clips\n"
    "       fretline-samples report [--only NAME] [--notes]    measure the written clips\n"
    "       fretline-samples noise PROGRAM... [options]        compare programs by noise\n"
    "options: --sf2 FILE (default /usr/share/sounds/sf2/FluidR3_GM.sf2)\n"
    "         --out DIR (default <source>/assets/samples)  --jobs N (default 4)\n"
    "         --fluidsynth PROGRAM (default fluidsynth)\n";

// Everything the command line can set, with the defaults kept when an option is absent. The
// default output folder is built from the FRETLINE_SOURCE_DIR macro, so it is fixed at compile
// time. `programs` is filled only for the noise command, while `perNote` serves both report and
// noise.
struct Options {
    std::string command;
    std::filesystem::path soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    std::filesystem::path outDir =
        std::filesystem::path(FRETLINE_SOURCE_DIR) / "assets" / "samples";
    std::string fluidsynth = "fluidsynth";
    std::string only;
    std::vector<int> programs;
    int jobs = 4;
    bool perNote = false;
};

// Accepts a number only when the whole text is used up and the value lies within [low, high].
// "12x" stops stoi after 2 of 3 characters and so gives nullopt. Text with no number, or one too
// large for int, makes stoi throw, and the catch turns that into nullopt as well.
std::optional<int> ParseInt(const std::string& text, int low, int high) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value >= low && value <= high) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Takes the first argument as the command without checking it, since main compares it with the
// known ones. Options may follow in any order, and a repeated one overwrites the earlier value. An
// option that needs a value but stands last fails its `hasValue` test and ends up as an unknown
// argument.
std::optional<Options> Parse(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    Options options;
    options.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--sf2" && hasValue) {
            options.soundFont = argv[++i];
        } else if (arg == "--out" && hasValue) {
            options.outDir = argv[++i];
        } else if (arg == "--fluidsynth" && hasValue) {
            options.fluidsynth = argv[++i];
        } else if (arg == "--only" && hasValue) {
            options.only = argv[++i];
        } else if (arg == "--jobs" && hasValue) {
            const auto jobs = ParseInt(argv[++i], 1, 64);
            if (!jobs) return std::nullopt;
            options.jobs = *jobs;
        } else if (arg == "--notes") {
            options.perNote = true;
        } else if (options.command == "noise" && ParseInt(arg, 0, 127)) {
            // Bare numbers count as programs only after the noise command, so `render 25` is
            // refused. A program given twice is kept twice and measured twice.
            options.programs.push_back(*ParseInt(arg, 0, 127));
        } else {
            std::cerr << "unknown argument: " << arg << "\n";
            return std::nullopt;
        }
    }
    return options;
}

// A fresh folder for the raw renderings, removed when the run ends.
class WorkDir {
  public:
    WorkDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fretline-samples-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and `pattern`
        // then holds the real folder name. On failure `_path` stays empty, which main tests before
        // using the folder.
        if (mkdtemp(pattern.data())) _path = pattern;
    }
    ~WorkDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    // A copy would own the same folder, and whichever object died first would delete it under the
    // other.
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const std::filesystem::path& path() const { return _path; }

  private:
    std::filesystem::path _path;
};

// The instruments named by --only, or all of them.
std::vector<samples::Instrument> Selected(const Options& options) {
    // Keeps the order of INSTRUMENTS. A name that matches none exactly gives an empty list, which
    // both callers report with exit code 2.
    std::vector<samples::Instrument> selected;
    for (const samples::Instrument& instrument : INSTRUMENTS) {
        if (options.only.empty() || options.only == instrument.name) selected.push_back(instrument);
    }
    return selected;
}

// Renders each selected instrument into its own subfolder, then measures the same set. A failed
// note is printed and remembered in `ok` but doesn't stop the others, and the report still runs.
// Returns 0 when all notes and the report succeeded, 1 when something failed, 2 when no instrument
// matched.
int Render(const Options& options, const samples::BankRenderer& renderer,
           const samples::ReportSettings& reportSettings) {
    bool ok = true;
    const std::vector<samples::Instrument> rendered = Selected(options);
    for (const samples::Instrument& instrument : rendered) {
        std::cout << "rendering " << instrument.name << " (program " << instrument.program
                  << ", notes " << instrument.lowNote << "-" << instrument.highNote << ")\n";
        for (const samples::NoteResult& r :
             renderer.Render(instrument, options.outDir / instrument.name)) {
            if (!r.ok) {
                std::cerr << "  note " << r.note << ": " << r.error << "\n";
                ok = false;
            } else if (r.shape.limitedByCeiling) {
                // Only a warning: the clip counts as rendered, so `ok` and the exit code are
                // unaffected.
                std::cerr << "  note " << r.note << ": gain held back by the peak ceiling, level "
                          << r.shape.levelDb << " dB\n";
            }
        }
    }
    if (rendered.empty()) {
        std::cerr << "no instrument named " << options.only << "\n";
        return 2;
    }
    samples::BankReport report(reportSettings);
    const bool measured = report.Print(rendered, options.outDir, std::cout);
    return ok && measured ? 0 : 1;
}

// Measures 49 notes for each program and prints one summary line per program. A failed rendering
// ends the whole run with 1, though summaries of earlier programs are already printed.
int Noise(const Options& options, const samples::BankRenderer& renderer) {
    if (options.programs.empty()) return 2;
    for (int program : options.programs) {
        std::vector<double> flatness;
        std::vector<double> high;
        for (int note = 40; note <= 88; ++note) {
            samples::StereoClip clip;
            std::string error;
            if (!renderer.RenderRaw(program, note, clip, error)) {
                std::cerr << error << "\n";
                return 1;
            }
            const samples::NoiseReading reading = samples::NoiseMeter::Measure(clip, 0.2, 1.2);
            // An invalid reading is left out of both lists, so the averages cover valid notes only
            // and the lists stay the same length.
            if (!reading.valid) continue;
            if (options.perNote) {
                std::cout << "  program " << program << " note " << note << ": flatness "
                          << reading.flatness << ", above 5 kHz " << reading.highBandDb << " dB\n";
            }
            flatness.push_back(reading.flatness);
            high.push_back(reading.highBandDb);
        }
        // The empty case returns 0 to avoid dividing 0 by 0.
        const auto mean = [](const std::vector<double>& v) {
            return v.empty()
                       ? 0.0
                       : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
        };
        // Takes its list by value because sorting reorders it. With 49 values it picks index 24,
        // the true middle; with 48 it also picks index 24, the upper of the two middle values.
        const auto median = [](std::vector<double> v) {
            if (v.empty()) return 0.0;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::cout << "program " << program << " (notes 40-88, 0.2-1.2 s): spectral flatness mean "
                  << mean(flatness) << " median " << median(flatness) << "; power above 5 kHz mean "
                  << mean(high) << " dB median " << median(high) << " dB\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = Parse(argc, argv);
    if (!options || (options->command != "render" && options->command != "report" &&
                     options->command != "noise")) {
        std::cerr << USAGE;
        return 2;
    }

    const samples::ShapeSettings shapeSettings;
    samples::ReportSettings reportSettings;
    // The report takes its window and target level from the shaper's settings, so clips are judged
    // by the same measure they were shaped to. Change them in ShapeSettings, not here.
    reportSettings.windowSeconds = shapeSettings.windowSeconds;
    reportSettings.targetDb = shapeSettings.targetDb;
    reportSettings.perNote = options->perNote;

    // Handled before the SoundFont check and the work folder, as measuring written clips needs
    // neither.
    if (options->command == "report") {
        const std::vector<samples::Instrument> selected = Selected(*options);
        if (selected.empty()) {
            std::cerr << "no instrument named " << options->only << "\n";
            return 2;
        }
        samples::BankReport report(reportSettings);
        return report.Print(selected, options->outDir, std::cout) ? 0 : 1;
    }

    std::error_code ec;
    if (!std::filesystem::is_regular_file(options->soundFont, ec)) {
        std::cerr << options->soundFont
                  << ": no such SoundFont (apt-get install fluid-soundfont-gm)\n";
        return 1;
    }
    // Declared before the renderer objects, so it is destroyed after them and the folder outlives
    // their use. Returning from main removes it on success and on failure alike; a run killed by a
    // signal leaves it behind.
    const WorkDir work;
    if (work.path().empty()) {
        std::cerr << "cannot create a work folder\n";
        return 1;
    }
    const samples::FluidRenderer fluid(options->fluidsynth, options->soundFont, 44100);
    const samples::ClipShaper shaper(shapeSettings);
    samples::RenderSettings renderSettings;
    renderSettings.jobs = options->jobs;
    const samples::BankRenderer renderer(fluid, shaper, renderSettings, work.path());

    // Only render and noise can reach this point, so anything that isn't render is noise.
    return options->command == "render" ? Render(*options, renderer, reportSettings)
                                        : Noise(*options, renderer);
}
