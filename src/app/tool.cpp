// fretline-tool: inspect a song as the sequencer times it, or render it
// through the voice mixer into WAV/MP3. See audio/tools/SongTool.h. The
// render draws its progress on stderr only when stderr is a terminal.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "audio/tools/SongTool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "fretline-tool " FRETLINE_VERSION "\n";
        return 0;
    }
    return Midi::SongTool::Run(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
