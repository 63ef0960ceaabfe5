/*
 * Reads chord shapes from text and serves the list that fits the current instrument. OnCreate and
 * chords() both call Load, so the lists are ready whichever runs first, and the work is done once.
 * Load sends each named asset through LoadAsset to Parse, which checks a line in stages and keeps
 * it only if it passes them all. One bad line therefore costs one chord, and an unreadable asset
 * costs one panel its chords.
 */
#include "game/Chord.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "game/GameManager.h"
#include "platform/app/Log.h"
#include "platform/app/Printable.h"
#include "platform/app/Resources.h"
#include "platform/app/TextLines.h"

namespace Guitar {

// The cast to unsigned char is needed because std::tolower is undefined for a negative char, which
// a non-ASCII byte can be.
std::string Chord::Lower(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

namespace {

// The whole token has to be the number: "3x" parses 3 but stops before the end and is refused.
// "+3" is refused too, since from_chars takes no plus sign, and a value too large for int comes
// back as an error.
std::optional<int> IntOf(std::string_view token) {
    int value = 0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// A chord's name becomes the name of its button, a part of object paths
// ("Chords/Panel/am") and of script lines: letters, digits and "#+-_" only.
bool UsableName(std::string_view name) {
    // The ASCII test comes first so that the locale behind isalnum cannot let a byte above 0x7f
    // through. An empty name would pass, but Parse only hands over non-empty tokens.
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x80 && std::isalnum(u)) || c == '#' || c == '+' || c == '-' || c == '_';
    });
}

void Fault(std::string_view file, int line, const std::string& what) {
    platform::Log::Warning("chord shapes: " + std::string(file) + " line " + std::to_string(line) +
                           ": " + what + "; the line is skipped");
}

}  // namespace

// Clearing both asset names is what protects the given lists: Load skips an empty name and so
// never overwrites them.
Chord::Chord(std::vector<Composition> six, std::vector<Composition> four)
    : dict6Asset(), dict4Asset(), dict6(std::move(six)), dict4(std::move(four)) {}

void Chord::OnCreate() {
    Load();
}

const std::vector<Chord::Composition>& Chord::chords() {
    Load();
    // The instrument is asked at each call, so the reference returned can be to the other list
    // after a change of instrument.
    return GameManager::isBassWorkaround() ? dict4 : dict6;
}

void Chord::Load() {
    if (_loaded) return;
    // Set before reading, so a missing asset is tried once rather than again at each call of
    // chords(). The flag is copied with the component, so a copy of a loaded Chord keeps its lists
    // without reading.
    _loaded = true;
    if (!dict6Asset.empty()) dict6 = LoadAsset(dict6Asset, SIX_STRINGS);
    if (!dict4Asset.empty()) dict4 = LoadAsset(dict4Asset, FOUR_STRINGS);
}

std::vector<Chord::Composition> Chord::LoadAsset(std::string_view assetName, int strings) {
    const auto data =
        platform::Resources::DataFile(assetName, "chord shapes", "that panel has no chords");
    if (!data) return {};
    return Parse(data->text, data->file.string(), strings);
}

std::vector<Chord::Composition> Chord::Parse(std::string_view text, std::string_view file,
                                             int strings) {
    std::vector<Composition> shapes;
    std::map<std::string, int> firstLine;
    platform::TextLines lines(text);
    for (std::string_view line; lines.Next(line);) {
        const int lineNumber = lines.Number();
        std::vector<std::string_view> tokens;
        std::size_t i = 0;
        // Splits the line at blanks. "am -1 0 2 2 1 0" gives seven tokens; blanks at the end of a
        // line leave i equal to start, so no empty token is stored and front().front() below has a
        // character to read.
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            const std::size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i > start) tokens.push_back(line.substr(start, i - start));
        }
        // Blank lines and comment lines ('#' first: chord names hold '#'
        // further on, as in c#m).
        if (tokens.empty() || tokens.front().front() == '#') continue;

        Composition shape;
        // Lowered before the checks, so "Am" and "am" count as the same name in the duplicate
        // test.
        shape.name = Lower(tokens.front());
        if (!UsableName(shape.name)) {
            Fault(file, lineNumber,
                  "the name \"" + platform::Printable(shape.name) +
                      "\" holds a character outside letters, digits and #+-_");
            continue;
        }
        const int given = static_cast<int>(tokens.size()) - 1;
        // Checked before the values are read, so a shape that is kept has exactly `strings` frets.
        if (given != strings) {
            Fault(file, lineNumber,
                  "\"" + shape.name + "\" has " + std::to_string(given) + " frets, a shape needs " +
                      std::to_string(strings));
            continue;
        }
        bool good = true;
        for (std::size_t t = 1; t < tokens.size() && good; ++t) {
            const std::optional<int> fret = IntOf(tokens[t]);
            if (!fret) {
                Fault(file, lineNumber,
                      "fret \"" + std::string(tokens[t]) + "\" of \"" + shape.name +
                          "\" is not a whole number");
                good = false;
            } else if (*fret < -1 || *fret > MAX_FRET) {
                Fault(file, lineNumber,
                      "fret " + std::to_string(*fret) + " of \"" + shape.name +
                          "\" is outside -1.." + std::to_string(MAX_FRET));
                good = false;
            } else {
                shape.frets.push_back(*fret);
            }
        }
        if (!good) continue;
        // A name is noted only after its line has passed the other checks, so a faulty "am" does
        // not block a correct one further down. For a duplicate, emplace leaves the map as it was
        // and `it` still holds the line of the first.
        const auto [it, added] = firstLine.emplace(shape.name, lineNumber);
        if (!added) {
            Fault(file, lineNumber,
                  "\"" + shape.name + "\" is given already on line " + std::to_string(it->second));
            continue;
        }
        shapes.push_back(std::move(shape));
    }
    if (shapes.empty())
        platform::Log::Error("chord shapes: " + std::string(file) +
                             " holds no usable shape; that panel has no chords");
    return shapes;
}

}  // namespace Guitar
