// fretline-tool: command-line tools over the game's audio engine.
//
//   song FILE.mid [--instrument acoustic|bass|electro|rock] [--rate HZ]
//                 [--tempo-offset F]
//       loads the song as the game does (two parses, merged and folded into
//       the instrument's range, timed at its own tempo, or at
//       base + (int)(base × F)) and prints
//       "bpm <base> ticksPerQuarter <n> totalTime <samples> notes <count>",
//       then "<time> <note> <string>" for each note-on.
//   render FILE.mid -o OUT.wav|OUT.mp3 [same options]
//       plays the song through the voice mixer's audio callback with the
//       instrument's samples (assets "samples/<instrument>/<note>") into a
//       16-bit WAV or an MP3 file, until the clock has passed the song's end
//       and the last voice has ended (at most RING_OUT_SECONDS after it).
//       A song longer than MAX_RENDER_SECONDS, or too long for a WAV file
//       at the rate, is refused before anything is written.
//
// The MIDI file is read only when it is a regular file of at most
// MAX_SONG_BYTES. --rate is MIN_RATE…MAX_RATE Hz, --tempo-offset within the
// effects panel's tempo range (TEMPO_OFFSET_MIN…TEMPO_OFFSET_MAX).
//
// Exit codes: 0 done; 2 the MIDI file is missing, unreadable, not a usable
// MIDI file or too long to render, or an option's value is out of range
// (one line naming the file or the option and the fault); 1 any other
// failure (usage, samples, output file). Input echoed in messages is made
// printable (control bytes escaped, long values cut). Main thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "audio/Instrument.h"

namespace Midi {

class SongTool {
  public:
    static constexpr int CODE_OK = 0;
    static constexpr int CODE_FAILURE = 1;
    static constexpr int CODE_BAD_FILE = 2;
    static constexpr int CODE_BAD_VALUE = 2;
    static constexpr int RENDER_FRAMES = 256;
    static constexpr std::size_t MAX_SONG_BYTES = std::size_t{64} << 20;
    static constexpr int MIN_RATE = 8000;
    static constexpr int MAX_RATE = 192000;
    static constexpr double TEMPO_OFFSET_MIN = -0.5;
    static constexpr double TEMPO_OFFSET_MAX = 0.5;
    static constexpr std::uint64_t MAX_RENDER_SECONDS = 2 * 60 * 60;
    static constexpr std::uint64_t RING_OUT_SECONDS = 60;
    static constexpr const char* USAGE =
        "usage: fretline-tool song FILE.mid [--instrument acoustic|bass|electro|rock]\n"
        "                          [--rate HZ] [--tempo-offset F]\n"
        "       fretline-tool render FILE.mid -o OUT.wav|OUT.mp3 [--instrument ...]\n"
        "                          [--rate HZ] [--tempo-offset F]\n"
        "       fretline-tool --help | --version\n";

    struct Options {
        std::string command;
        std::string file;
        std::string output;
        Instrument instrument = Instrument::Acoustic;
        int rate = 44100;
        double tempoOffset = 0.0;
    };

    // Runs the command line `args` (without the program name). `progress`
    // draws a progress bar on `err` while rendering.
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   bool progress = false);

    // Parses `args`: CODE_OK, or CODE_FAILURE (usage) or CODE_BAD_VALUE (an
    // option's value out of range) with the reason in `error`.
    static int Parse(const std::vector<std::string>& args, Options& options, std::string& error);
    // The instrument's folder name and its playable range.
    static const char* InstrumentName(Instrument instrument);
    static std::uint8_t LowestNote(Instrument instrument);
    static std::uint8_t HighestNote(Instrument instrument);

  private:
    static int Song(const Options& options, std::ostream& out, std::ostream& err);
    static int Render(const Options& options, std::ostream& err, bool progress);
};

}  // namespace Midi
