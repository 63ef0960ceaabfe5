/*
 * Stores mono samples as a stereo file and loads sound files back into interleaved floats. Writing
 * goes to a temporary name beside the target, and only a fully written and closed file takes the
 * final name, so a failed write leaves an earlier file untouched. Both functions report failure
 * through their return value and fill `error`.
 */
#include "SoundFile.h"

#include <sndfile.h>

#include <system_error>

namespace sounds {

bool WriteStereoOgg(const std::filesystem::path& path, const std::vector<float>& samples, int rate,
                    double quality, std::string& error) {
    if (rate <= 0 || samples.empty()) {
        error = path.string() + ": nothing to write";
        return false;
    }
    std::error_code ec;
    // The result in `ec` isn't tested here; if the folder is missing, sf_open fails below and
    // reports it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path partial = path;
    partial += ".part";

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(partial.c_str(), SFM_WRITE, &info);
    if (!file) {
        // There is no handle after a failed open, so the null argument asks for the library's last
        // open error.
        error = partial.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    double q = quality;
    // The quality must be set before the first samples are written.
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &q, sizeof(q));
    std::vector<float> stereo(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        stereo[2 * i] = samples[i];
        stereo[2 * i + 1] = samples[i];
    }
    const auto frames = static_cast<sf_count_t>(samples.size());
    // Counts frames, not floats: 1764 mono samples become 3528 floats but 1764 frames.
    const sf_count_t written = sf_writef_float(file, stereo.data(), frames);
    const int closeResult = sf_close(file);
    if (written != frames || closeResult != 0) {
        error = partial.string() + ": write failed";
        std::filesystem::remove(partial, ec);
        return false;
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        error = path.string() + ": " + ec.message();
        // Reuses `ec`, so the rename's message has to be taken first.
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

std::optional<Decoded> ReadSound(const std::filesystem::path& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = path.string() + ": " + sf_strerror(nullptr);
        return std::nullopt;
    }
    if (info.channels < 1 || info.samplerate <= 0 || info.frames <= 0) {
        error = path.string() + ": no audio in the file";
        sf_close(file);
        return std::nullopt;
    }
    Decoded out;
    out.rate = info.samplerate;
    out.channels = info.channels;
    out.samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(file, out.samples.data(), info.frames);
    sf_close(file);
    if (got <= 0) {
        error = path.string() + ": no samples decoded";
        return std::nullopt;
    }
    // Drops the unfilled tail when fewer frames were decoded than the header announced.
    out.samples.resize(static_cast<std::size_t>(got) * info.channels);
    return out;
}

}  // namespace sounds
