// The key formats of unlockable content and the first-run setup that seeds
// them. No state of its own: everything lives in the key-value store.
//
// Every key the game stores:
//
//   "inited"                     string  "True": the first-run marker
//   "unlock" <mode> <chord>      int     1: the chord (lower case) is unlocked
//                                        in that mode (0 Chords, 1 Melody,
//                                        2 Song, 3 Song2); absent or other: locked
//   "melody_" <lockKey>          int     0 or absent: the track is locked
//   an item's key ("Bass", …)    string  "lock": the item is locked; absent
//                                        or other: unlocked
//
// A lock state only moves from locked to unlocked; only the first-run setup
// writes a locked value. main thread
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace catalog {

class XPrefs {
  public:
    XPrefs() = delete;

    // The chords a fresh install unlocks in every mode, in this order.
    static constexpr const char* c6 = "c cm c7 d dm d7 e em e7 a am a7 g g7 gm7 b bm b7 gm";
    static constexpr const char* inited_key = "inited";
    static constexpr const char* INITED_VALUE = "True";
    // The lockKeys of the lockable tracks, separated by '|', in this order.
    static constexpr const char* tracks =
        "Lessons Blues|Lessons Long Blues|Blues Shuffle|Blues band|Canario|Elize|Etude|"
        "Exercises of Blues E|Lessons blues licks|Let Ring Melody|Minuet|Blues Lessons|"
        "Riffs 1|Riffs 2|Riffs 3|Riff IV|Rock Licks Style|Rock 70's Riff|Rock-n-roll|"
        "Shuffle in E|The Entertainer|Scale in A|Steel Guitar|Blues|Blues in A|"
        "Lesson A Minor Blues|Lessons Rock Rhythms|Lesson Two Voices|Original Rags|"
        "Cold waves|Bass Lesson 1|Bass Lesson 2|Bass Lesson 3|Bass Lesson 4|Bass Lesson 5|"
        "Bass Lesson 6";
    static constexpr const char* TRACK_PREFIX = "melody_";
    static constexpr const char* CHORD_PREFIX = "unlock";
    // The item keys a fresh install locks, in this order.
    static constexpr const char* ITEM_KEYS[] = {"Bass", "Electric", "Rock"};
    static constexpr const char* ITEM_LOCKED = "lock";
    static constexpr int MODES = 4;

    // The chords of `c6`, in order.
    static std::vector<std::string> freeChords();
    // "melody_" + each name of `tracks`, in order (36 keys).
    static std::vector<std::string> trackKeys();
    // For each chord of `c6` in order, its key in the modes 0, 1, 2, 3
    // (unlock0c, unlock1c, unlock2c, unlock3c, unlock0cm, …: 76 keys).
    static std::vector<std::string> chordsKeys();
    // trackKeys() then chordsKeys() (112 keys).
    static std::vector<std::string> prefsKeys();

    // "unlock" + the mode's digit + `chord` (already lower case).
    static std::string ChordKey(int mode, std::string_view chord);

    // The first-run setup, at every start: nothing once "inited" is stored.
    // Otherwise it stores the marker, and unless the store already holds a
    // key of prefsKeys() (an earlier install's unlock state, left as it is)
    // the 76 chord keys as 1 and the item keys as "lock". All of it is
    // committed in one batch: a start cut short seeds again next time.
    static void Init();

    // True while the int under "melody_" + lockKey (default 0) is 0.
    static bool IsTrackLocked(std::string_view lockKey);
    // Stores 1 under "melody_" + lockKey.
    static void OpenTrack(std::string_view lockKey);
};

}  // namespace catalog
