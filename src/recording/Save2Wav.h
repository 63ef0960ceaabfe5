// Writes one recording at a time into a 16-bit PCM WAV file: CreateFile
// starts the file with 44 zero bytes, ConvertAndWrite hands each captured
// buffer over, WriteHeader writes the real header and closes the file.
//
// The audio thread never touches the file: ConvertAndWrite only copies the
// buffer into a ring allocated once, and a writer thread of the open file
// (started by CreateFile, woken every few milliseconds) converts the samples
// to 16 bits and appends them. A dedicated thread rather than a pool job per
// buffer, because handing a job to the pool would lock and allocate on the
// audio thread. Samples are clipped to [-1, 1] before scaling, so a clipping
// mix stays at full scale instead of wrapping round to the other sign.
//
// A file that could not be written whole (no space, no permission, samples
// the writer could not keep up with) is removed, and WriteHeader reports it,
// so no partial file is ever left looking like a recording.
//
// Threads: CreateFile, Reset, SetFileName on the main thread; ConvertAndWrite
// on the audio thread; WriteHeader on a worker thread, after capture is off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace recording {

class Save2Wav {
  public:
    Save2Wav() = delete;

    static constexpr std::size_t HEADER_SIZE = 44;
    // The most float values converted in one step; a larger buffer is
    // written whole, in steps.
    static constexpr std::size_t KB_8 = 8192;
    // Room for about 2.7 s of 48 kHz stereo between two wake-ups of the
    // writer: far more than a busy disk holds it up.
    static constexpr std::size_t RING_SAMPLES = std::size_t{1} << 18;

    // The base name of the file (without ".wav"); the path is taken anew at
    // the next use. main thread
    static void SetFileName(std::string name);
    // The data directory joined with the base name + ".wav". main thread
    static const std::filesystem::path& FilePath();

    // Creates the folder if needed and the file with its placeholder header,
    // and starts the writer. Returns "" or the fault, naming the file; on a
    // fault no file is left. main thread
    static std::string CreateFile();
    // Creates (replacing) `path` with 44 zero bytes; returns the open
    // descriptor, or -1 with the fault in `error`. any thread but audio
    static int CreateEmpty(const std::filesystem::path& path, std::string& error);

    // Queues one interleaved buffer for the file. False when no file is
    // accepting samples or the ring is full (the recording is then marked as
    // damaged). Never allocates, locks or blocks. audio thread
    static bool ConvertAndWrite(std::span<const float> samples);

    // Stops accepting samples, waits for a buffer still being handed over,
    // lets the writer append all queued samples, then writes the header
    // (`frames` frames of `channels` channels at `hz`) and closes the file.
    // Returns "" or the fault, naming the file; on a fault the file is
    // removed. Without an open file it does nothing and returns "". worker
    static std::string WriteHeader(int hz, int channels, int frames);

    // Closes any open file (dropping queued samples) and deletes the file at
    // FilePath(). main thread
    static void Reset();
};

}  // namespace recording
