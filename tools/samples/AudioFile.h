// Reading and writing sound files with libsndfile.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "StereoClip.h"

namespace samples {

class AudioFile {
  public:
    // Decodes any file libsndfile reads. One channel is copied to both
    // sides; more than two channels are refused. nullopt (and `error` set)
    // when the file is missing, does not decode or is empty.
    static std::optional<StereoClip> Read(const std::filesystem::path& path, std::string& error);

    // Writes `clip` as OGG Vorbis at `quality` (0 lowest … 1 highest). The
    // file is written next to `path` and renamed into place, so a failed
    // write never leaves a truncated clip behind. False (and `error` set) on
    // failure.
    static bool WriteOgg(const std::filesystem::path& path, const StereoClip& clip, double quality,
                         std::string& error);
};

}  // namespace samples
