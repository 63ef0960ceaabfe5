// The player's own songs: Standard MIDI Files in the data folder's "songs"
// folder and in the folder given with --songs, listed after the catalog in
// the Melody mode's track list, free.
//
// One row per part: a part is the notes of one MIDI channel in one track
// chunk, drums (channel 10) left out. A file with one part gives one row
// named by the file's title; a file with several gives one row per part,
// "Title — part", the part named by its track's name ("part N" without one;
// a track holding several parts adds "channel N"). The title is the name of
// the first track when that track holds no part (a tempo track) or is the
// file's only track, else the file's name without its extension.
//
// A row's song (its track's `ta`) is a new one-track file holding that
// part's channel events and the tempo and time-signature events of the
// whole file, so only its notes load and show as dots. A part with more
// notes than the dot pool keeps its first MAX_SONG_NOTES (and the note-offs
// that end them); the row says so.
//
// File and track names are outside input: what is shown is cut short and
// has no control characters or broken UTF-8, and no path is ever made from
// a track name. Only regular files (no links, devices or folders) whose
// names end in ".mid" or ".midi" are read, each at most MAX_FILE_BYTES; a
// file that is refused, too big, not a MIDI file or without a part is left
// out with one log line naming it and the fault, and counted.
//
// any thread (List reads the disk: run it on the thread pool)
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hub/Track.h"

namespace catalog {

class OwnSongs {
  public:
    // The folder under the data folder.
    static constexpr const char* FOLDER = "songs";
    static constexpr std::uintmax_t MAX_FILE_BYTES = 4u * 1024u * 1024u;
    // MIDI channel 10, counted from 0.
    static constexpr std::uint8_t DRUM_CHANNEL = 9;
    // Characters (code points) of a title or part name that are shown.
    static constexpr std::size_t MAX_NAME_CHARS = 60;
    // Between a title and a part's name.
    static constexpr const char* PART_SEPARATOR = " \u2014 ";

    struct Song {
        std::shared_ptr<Guitar::Track> track;
        // The part's notes in the file; above MAX_SONG_NOTES only the first
        // MAX_SONG_NOTES are in the track's song.
        std::size_t notes = 0;
    };
    struct Listing {
        std::vector<Song> songs;
        // Files left out (each logged).
        int leftOut = 0;
    };

    // The rows of one file's bytes, `fileName` its name (for the title).
    // Empty, with the fault in `error`, for bytes that are not a MIDI file or
    // hold no part.
    static std::vector<Song> Read(std::span<const std::uint8_t> bytes, std::string_view fileName,
                                  std::string* error = nullptr);
    // Every song of the folders, in folder order and by file name within
    // each; a folder that does not exist gives nothing.
    static Listing List(const std::vector<std::filesystem::path>& folders);
    // The folders of this run: the data folder's FOLDER, then the --songs
    // folder when one was given.
    static std::vector<std::filesystem::path> Folders();
    // `text` made fit to show: control characters dropped, a broken UTF-8
    // sequence shown as '?', blanks trimmed, cut after MAX_NAME_CHARS with
    // "…".
    static std::string Shown(std::string_view text);
};

}  // namespace catalog
