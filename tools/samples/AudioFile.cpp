/*
 * Converts between sound files and interleaved stereo float clips through libsndfile. Both
 * functions report failure through their result and an error text, and close the library's handle
 * on each path after a successful open.
 */
#include "AudioFile.h"

#include <sndfile.h>

#include <system_error>

namespace samples {

std::optional<StereoClip> AudioFile::Read(const std::filesystem::path& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // There is no handle to ask after a failed open, so the library's general error is read
        // with a null one.
        error = path.string() + ": " + sf_strerror(nullptr);
        return std::nullopt;
    }
    // Checked before the buffer below is sized from these numbers.
    if (info.channels < 1 || info.channels > 2 || info.frames <= 0 || info.samplerate <= 0) {
        error = path.string() + ": " + std::to_string(info.channels) + " channels, " +
                std::to_string(info.frames) + " frames";
        sf_close(file);
        return std::nullopt;
    }
    std::vector<float> data(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(file, data.data(), info.frames);
    sf_close(file);
    if (got <= 0) {
        error = path.string() + ": no samples decoded";
        return std::nullopt;
    }
    // Fewer frames may decode than the header announces. The rest of the buffer is cut off so that
    // it does not end up as silence in the clip.
    data.resize(static_cast<std::size_t>(got) * info.channels);

    StereoClip clip;
    clip.rate = info.samplerate;
    if (info.channels == 2) {
        clip.samples = std::move(data);
    } else {
        // Mono samples a, b become a, a, b, b.
        clip.samples.resize(data.size() * 2);
        for (std::size_t i = 0; i < data.size(); ++i) {
            clip.samples[2 * i] = data[i];
            clip.samples[2 * i + 1] = data[i];
        }
    }
    return clip;
}

bool AudioFile::WriteOgg(const std::filesystem::path& path, const StereoClip& clip, double quality,
                         std::string& error) {
    if (clip.rate <= 0 || clip.frames() == 0) {
        error = path.string() + ": nothing to write";
        return false;
    }
    std::filesystem::path partial = path;
    // Appends to the whole name, so clip.ogg gives clip.ogg.part in the same directory, where a
    // rename can replace the target in one step.
    partial += ".part";

    SF_INFO info{};
    info.samplerate = clip.rate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(partial.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = partial.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    double q = quality;
    // The quality has to be set before the first samples are written.
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &q, sizeof(q));
    const sf_count_t written = sf_writef_float(file, clip.samples.data(), clip.frames());
    // Closing writes out what the encoder still holds, so its result counts as much as the number
    // of frames written.
    const int closeResult = sf_close(file);
    std::error_code ec;
    if (written != clip.frames() || closeResult != 0) {
        error = partial.string() + ": write failed";
        std::filesystem::remove(partial, ec);
        return false;
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        // The message is taken before the removal below overwrites ec.
        error = path.string() + ": " + ec.message();
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

}  // namespace samples
