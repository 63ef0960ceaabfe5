// The chord shapes of the chords mode: one list for the six-string
// instruments (`dict6`) and one for the bass (`dict4`). A shape names a
// chord in lower case and gives the fret to press on each string, in the
// order of Strings::strings() (lowest string first): −1 leaves the string
// out of the chord, 0 is the open string.
//
// The lists are read from two text assets (SIX_ASSET, FOUR_ASSET), one shape
// a line:
//
//     # a comment line
//     am -1 0 2 2 1 0
//
// a name (letters, digits and "#+-_": it becomes part of object paths),
// then exactly as many frets as the panel has strings (6 or 4), each
// −1..MAX_FRET, separated by blanks. A line that breaks these rules is
// logged (file, line number, fault) and skipped, as is a second shape of a
// name already given; a missing asset is logged and leaves its list empty,
// and so is a file without one usable shape.
// Names are kept in lower case.
//
// main thread
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace Guitar {

class Chord : public platform::Component {
  public:
    struct Composition {
        // The chord's name, lower case ("am").
        std::string name;
        // The fret on each string, lowest string first; −1: not played.
        std::vector<int> frets;
        bool operator==(const Composition&) const = default;
    };

    static constexpr const char* SIX_ASSET = "chords/six";
    static constexpr const char* FOUR_ASSET = "chords/four";
    static constexpr int SIX_STRINGS = 6;
    static constexpr int FOUR_STRINGS = 4;
    // The highest fret a shape may press (the top string's 24 frets).
    static constexpr int MAX_FRET = 24;

    // Shapes read from SIX_ASSET and FOUR_ASSET at creation.
    Chord() = default;
    // Shapes given as they are; no asset is read.
    Chord(std::vector<Composition> six, std::vector<Composition> four);
    Chord(const Chord&) = default;

    // ---- configuration (the scene's) ----
    // The assets the lists are read from; an empty name keeps its list as
    // set.
    std::string dict6Asset = SIX_ASSET;
    std::string dict4Asset = FOUR_ASSET;
    std::vector<Composition> dict6;
    std::vector<Composition> dict4;

    // `dict4` while the instrument is Bass, `dict6` otherwise (the assets
    // are read first if they have not been yet).
    const std::vector<Composition>& chords();

    // Reads the named assets into their lists, once.
    void Load();

    // The shapes of `text` with `strings` frets each; faults are logged with
    // `file` and the line number.
    static std::vector<Composition> Parse(std::string_view text, std::string_view file,
                                          int strings);
    // The shapes of the asset `assetName`; empty, and logged, when it is
    // missing or unreadable.
    static std::vector<Composition> LoadAsset(std::string_view assetName, int strings);
    // A chord name as the shapes are keyed: lower case.
    static std::string Lower(std::string_view name);

  protected:
    void OnCreate() override;

  private:
    bool _loaded = false;
};

}  // namespace Guitar
