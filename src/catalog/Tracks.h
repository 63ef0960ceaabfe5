// The track catalog: the songs of the two song modes, one list for the
// six-string guitars and one for the bass, read from a text asset (ASSET).
//
//     # a comment line
//     [guitar]
//     # name        | index | free   | lockKey     | song                 | backing
//     Ode to Joy    | 0     | free   | Ode to Joy  | songs/ode-to-joy.mid |
//     Elize         | 6     | locked | Elize       | songs/elize.mid
//     [bass]
//     …
//
// A section line, "[guitar]" or "[bass]", starts a list; each line below it
// is one entry of five or six fields separated by '|' (names hold blanks
// and apostrophes, so blanks do not separate), each trimmed of the blanks
// and tabs around it:
//
//   name     the title in the list, not empty, given once per list
//   index    a whole number ≥ 0: the position in the list (equal indexes
//            keep the order of the file)
//   free     "free" (never locked) or "locked"
//   lockKey  the name of the track's unlock key, kept verbatim; a locked
//            track's is one of XPrefs::tracks, a free track's is none of
//            them (opening a free row stores its key as unlocked, which
//            would unlock the lockable track of that name for good); each
//            key belongs to one track of the whole catalog
//   song     the asset of its Standard MIDI File: it must read, parse and
//            hold 1 to MAX_SONG_NOTES notes; its bytes become the track's ta
//   backing  optional: the asset of its backing recording, which must
//            exist; the clip is made but not loaded
//
// A line that breaks these rules is logged (file, line number, fault) and
// skipped, as are the entries under an unknown section; the rest of the
// catalog is kept. A missing or unreadable asset is logged and gives an
// empty catalog. The lists keep the order of the file.
//
// main thread
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "hub/Track.h"

namespace catalog {

class Tracks {
  public:
    static constexpr const char* ASSET = "songs/tracks.txt";
    // The most notes one song may hold: the play-along draws every note of
    // the loaded song with a dot from a pool of this size.
    static constexpr std::size_t MAX_SONG_NOTES = 512;

    std::vector<std::shared_ptr<Guitar::Track>> guitarTracks;
    std::vector<std::shared_ptr<Guitar::Track>> bassTracks;

    // The catalog of the asset `assetName`; faults are logged.
    static Tracks Load(std::string_view assetName = ASSET);
    // The catalog of `text`; faults are logged with `file` and the line
    // number. Song and backing assets are looked up through Resources.
    static Tracks Parse(std::string_view text, std::string_view file);
};

}  // namespace catalog
