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
//       and the last voice has ended.
//
// Exit codes: 0 done; 2 the MIDI file is missing, unreadable or not a
// usable MIDI file (one line naming the file and the fault); 1 any other
// failure (usage, samples, output file). Main thread.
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
    static constexpr int RENDER_FRAMES = 256;
    static constexpr const char* USAGE =
        "usage: fretline-tool song FILE.mid [--instrument acoustic|bass|electro|rock]\n"
        "                          [--rate HZ] [--tempo-offset F]\n"
        "       fretline-tool render FILE.mid -o OUT.wav|OUT.mp3 [--instrument ...]\n"
        "                          [--rate HZ] [--tempo-offset F]\n";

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

    // Parses `args`; false with the reason in `error`.
    static bool Parse(const std::vector<std::string>& args, Options& options, std::string& error);
    // The instrument's folder name and its playable range.
    static const char* InstrumentName(Instrument instrument);
    static std::uint8_t LowestNote(Instrument instrument);
    static std::uint8_t HighestNote(Instrument instrument);

  private:
    static int Song(const Options& options, std::ostream& out, std::ostream& err);
    static int Render(const Options& options, std::ostream& err, bool progress);
};

}  // namespace Midi
