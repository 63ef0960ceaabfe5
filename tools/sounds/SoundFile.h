// Reading and writing the interface sounds with libsndfile.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sounds {

struct Decoded {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    long long frames() const {
        return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0;
    }
};

// Writes mono `samples` as a two-channel Ogg Vorbis file (both channels the
// same) at `quality` (0-1), through a ".part" file renamed into place.
// false with `error` naming the file and the fault.
bool WriteStereoOgg(const std::filesystem::path& path, const std::vector<float>& samples, int rate,
                    double quality, std::string& error);

// The whole file decoded; nullopt with `error` naming the file and the fault.
std::optional<Decoded> ReadSound(const std::filesystem::path& path, std::string& error);

}  // namespace sounds
