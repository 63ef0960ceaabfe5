#include "audio/tools/AudioFileWriter.h"

#include <lame/lame.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Midi {

AudioFileWriter::~AudioFileWriter() {
    Close();
}

bool AudioFileWriter::FormatOf(const std::filesystem::path& path, Format& format) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".wav") {
        format = Format::Wav;
        return true;
    }
    if (ext == ".mp3") {
        format = Format::Mp3;
        return true;
    }
    return false;
}

std::int16_t AudioFileWriter::ToPcm16(float value) {
    const float clipped = std::clamp(value, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lround(clipped * 32767.0f));
}

bool AudioFileWriter::Fail(std::string reason) {
    _error = _path.string() + ": " + std::move(reason);
    return false;
}

bool AudioFileWriter::Open(const std::filesystem::path& path, int sampleRate) {
    Close();
    _path = path;
    _error.clear();
    if (!FormatOf(path, _format)) return Fail("unknown output format (use .wav or .mp3)");
    if (sampleRate < 1) return Fail("sample rate " + std::to_string(sampleRate) + " is not usable");
    if (_format == Format::Wav) {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        _wav = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!_wav) return Fail(std::string("cannot create: ") + sf_strerror(nullptr));
        return true;
    }
    _lame = lame_init();
    if (!_lame) return Fail("the MP3 encoder did not start");
    lame_set_in_samplerate(_lame, sampleRate);
    lame_set_num_channels(_lame, 2);
    lame_set_preset(_lame, 320);
    if (lame_init_params(_lame) < 0) {
        lame_close(_lame);
        _lame = nullptr;
        return Fail("the MP3 encoder refuses a rate of " + std::to_string(sampleRate) + " Hz");
    }
    _mp3 = std::fopen(path.c_str(), "wb");
    if (!_mp3) {
        const std::string reason = std::strerror(errno);
        lame_close(_lame);
        _lame = nullptr;
        return Fail("cannot create: " + reason);
    }
    return true;
}

bool AudioFileWriter::Write(std::span<const float> interleaved) {
    const std::size_t frames = interleaved.size() / 2;
    if (frames == 0) return true;
    _pcm.resize(frames * 2);
    for (std::size_t i = 0; i < frames * 2; ++i) _pcm[i] = ToPcm16(interleaved[i]);
    if (_wav) {
        const auto count = static_cast<sf_count_t>(frames);
        if (sf_writef_short(_wav, _pcm.data(), count) != count) {
            return Fail(std::string("write failed: ") + sf_strerror(_wav));
        }
        return true;
    }
    if (!_lame) return Fail("not open");
    // The worst case LAME documents: 1.25 × samples + 7200 bytes.
    _mp3Buffer.resize(frames + frames / 4 + 7200);
    const int bytes =
        lame_encode_buffer_interleaved(_lame, _pcm.data(), static_cast<int>(frames),
                                       _mp3Buffer.data(), static_cast<int>(_mp3Buffer.size()));
    if (bytes < 0) return Fail("MP3 encoding failed (" + std::to_string(bytes) + ")");
    return WriteMp3Bytes(bytes);
}

bool AudioFileWriter::WriteMp3Bytes(int count) {
    if (count <= 0) return true;
    if (std::fwrite(_mp3Buffer.data(), 1, static_cast<std::size_t>(count), _mp3) !=
        static_cast<std::size_t>(count)) {
        return Fail(std::string("write failed: ") + std::strerror(errno));
    }
    return true;
}

bool AudioFileWriter::Close() {
    bool ok = _error.empty();
    if (_wav) {
        if (sf_close(_wav) != 0 && ok) ok = Fail("close failed");
        _wav = nullptr;
    }
    if (_lame) {
        _mp3Buffer.resize(7200);
        const int bytes =
            lame_encode_flush(_lame, _mp3Buffer.data(), static_cast<int>(_mp3Buffer.size()));
        if (bytes < 0) {
            ok = ok && Fail("MP3 flush failed");
        } else if (ok) {
            ok = WriteMp3Bytes(bytes);
        }
        lame_close(_lame);
        _lame = nullptr;
    }
    if (_mp3) {
        if (std::fclose(_mp3) != 0 && ok)
            ok = Fail(std::string("close failed: ") + std::strerror(errno));
        _mp3 = nullptr;
    }
    return ok;
}

}  // namespace Midi
