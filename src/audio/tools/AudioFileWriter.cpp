/*
 * Turns blocks of interleaved float samples into 16-bit stereo and sends them down one of two
 * paths: libsndfile for WAV, or LAME and a C stream for MP3. Open creates a temporary file and
 * sets up one path, Write feeds it, and Close finishes it and renames the file onto the target.
 * The handles that are not null tell which path is in use. `_error` is both the message and the
 * failure flag: once it is set, Close no longer puts the file in place until a new Open clears it.
 */
#include "audio/tools/AudioFileWriter.h"

#include <lame/lame.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/audio/Pcm16.h"
#include "platform/media/PartFile.h"

namespace Midi {

AudioFileWriter::~AudioFileWriter() {
    // Not closed by the owner: what was written is not a finished file.
    Discard();
}

// A name that is only ".wav" has no extension for std::filesystem and is refused. `format` is left
// untouched when the result is false.
bool AudioFileWriter::FormatOf(const std::filesystem::path& path, Format& format) {
    std::string ext = path.extension().string();
    // std::tolower is undefined for negative values, so the lambda takes each char as unsigned.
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
    return platform::Pcm16::FromFloat(value);
}

void AudioFileWriter::ToPcm16(const float* in, std::int16_t* out, std::size_t count) {
    platform::Pcm16::FromFloat(in, out, count);
}

// Returning false lets a caller record the reason and leave in one statement. `_path` must be set
// before this runs, and the text is never empty, which Finish relies on.
bool AudioFileWriter::Fail(std::string reason) {
    _error = _path.string() + ": " + std::move(reason);
    return false;
}

bool AudioFileWriter::Open(const std::filesystem::path& path, int sampleRate) {
    // Whatever was being written is dropped first. The error is cleared only after that, because
    // Finish, called by Discard, may set one.
    Discard();
    _path = path;
    _error.clear();
    _wavFrames = 0;
    if (!FormatOf(path, _format)) return Fail("unknown output format (use .wav or .mp3)");
    if (sampleRate < 1) return Fail("sample rate " + std::to_string(sampleRate) + " is not usable");
    std::string why;
    const int fd = platform::PartFile::Create(path, _temporary, why);
    if (fd < 0) return Fail("cannot create: " + why);
    if (_format == Format::Wav) {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        // SF_TRUE hands the descriptor over, so sf_close in Finish closes it as well.
        _wav = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
        if (!_wav) {
            // sf_open_fd closes the descriptor only once it is open.
            ::close(fd);
            RemoveTemporary();
            return Fail(std::string("cannot create: ") + sf_strerror(nullptr));
        }
        return true;
    }
    // Once this succeeds the descriptor belongs to the stream, and fclose in Finish closes it.
    _mp3 = ::fdopen(fd, "wb");
    if (!_mp3) {
        // The text is taken before the cleanup, since close and the removal may change errno.
        const std::string reason = std::strerror(errno);
        ::close(fd);
        RemoveTemporary();
        return Fail("cannot create: " + reason);
    }
    _lame = lame_init();
    if (!_lame) {
        Discard();
        return Fail("the MP3 encoder did not start");
    }
    lame_set_in_samplerate(_lame, sampleRate);
    lame_set_num_channels(_lame, 2);
    lame_set_preset(_lame, 320);
    if (lame_init_params(_lame) < 0) {
        // Discard comes before Fail: its Finish flushes the encoder and may record a fault of its
        // own, which the reason given here then replaces.
        Discard();
        return Fail("the MP3 encoder refuses a rate of " + std::to_string(sampleRate) + " Hz");
    }
    return true;
}

bool AudioFileWriter::Write(std::span<const float> interleaved) {
    // An odd last sample is dropped: 513 values make 256 frames.
    const std::size_t frames = interleaved.size() / 2;
    if (frames == 0) return true;
    // WAV frames go after those still collected; MP3 frames are encoded now.
    const std::size_t offset = _wav ? _pcm.size() : 0;
    _pcm.resize(offset + frames * 2);
    const float* in = interleaved.data();
    std::int16_t* pcm = _pcm.data() + offset;
    ToPcm16(in, pcm, frames * 2);
    if (_wav) {
        // The count includes frames still waiting in `_pcm`, so the limit is met before they reach
        // the file. Past it the buffer is emptied, which leaves Finish nothing to flush.
        _wavFrames += frames;
        if (_wavFrames > MAX_WAV_FRAMES) {
            _pcm.clear();
            return Fail("a 16-bit stereo WAV file holds at most " + std::to_string(MAX_WAV_FRAMES) +
                        " frames (4 GiB)");
        }
        // The buffer is written whole, not cut at the threshold: with 65000 frames collected and
        // 1000 more arriving, all 66000 go out in one call.
        return _pcm.size() / 2 < WAV_BUFFER_FRAMES || FlushWav();
    }
    if (!_lame) return Fail("not open");
    // The worst case LAME documents: 1.25 × samples + 7200 bytes.
    _mp3Buffer.resize(frames + frames / 4 + 7200);
    // For 256 frames the buffer is 256 + 64 + 7200 = 7520 bytes. LAME returns the bytes it
    // produced, which may be 0 while it gathers samples for a whole MP3 frame; a negative value is
    // an error.
    const int bytes =
        lame_encode_buffer_interleaved(_lame, _pcm.data(), static_cast<int>(frames),
                                       _mp3Buffer.data(), static_cast<int>(_mp3Buffer.size()));
    if (bytes < 0) return Fail("MP3 encoding failed (" + std::to_string(bytes) + ")");
    return WriteMp3Bytes(bytes);
}

bool AudioFileWriter::FlushWav() {
    const auto count = static_cast<sf_count_t>(_pcm.size() / 2);
    if (count == 0) return true;
    const sf_count_t written = sf_writef_short(_wav, _pcm.data(), count);
    // Emptied even after a short write, so that Finish does not try the same frames again and
    // replace the reason.
    _pcm.clear();
    if (written != count) return Fail(std::string("write failed: ") + sf_strerror(_wav));
    return true;
}

bool AudioFileWriter::WriteMp3Bytes(int count) {
    if (count <= 0) return true;
    if (std::fwrite(_mp3Buffer.data(), 1, static_cast<std::size_t>(count), _mp3) !=
        static_cast<std::size_t>(count)) {
        return Fail(std::string("write failed: ") + std::strerror(errno));
    }
    return true;
}

// Finish comes before the rename because closing completes the WAV header and empties the stream's
// buffer. With no temporary file left, a second call only repeats the outcome: true without an
// error, false with one.
bool AudioFileWriter::Close() {
    bool ok = Finish();
    if (_temporary.empty()) return ok;
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(_temporary, _path, ec);
        if (!ec) {
            _temporary.clear();
            return true;
        }
        ok = Fail("cannot put the file in place: " + ec.message());
    }
    RemoveTemporary();
    return ok;
}

// The handles are released before the file is removed, and the result of Finish does not matter
// here. After a successful Close both steps find nothing to do.
void AudioFileWriter::Discard() {
    Finish();
    RemoveTemporary();
}

void AudioFileWriter::RemoveTemporary() {
    if (_temporary.empty()) return;
    // The error_code overload keeps a failed removal from throwing; the destructor comes through
    // here too.
    std::error_code ec;
    std::filesystem::remove(_temporary, ec);
    _temporary.clear();
}

// Starts from any earlier error, so a failed Write cannot end as a success. The handles are
// released in either case, and the tests of `ok` keep a later fault from replacing the first
// reason. The encoder is flushed before the stream is closed, as its last bytes still go there.
bool AudioFileWriter::Finish() {
    bool ok = _error.empty();
    if (_wav) {
        if (!FlushWav()) ok = false;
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
        // fwrite may leave bytes in the stream's buffer, so a full disk can show only when fclose
        // writes the rest.
        if (std::fclose(_mp3) != 0 && ok)
            ok = Fail(std::string("close failed: ") + std::strerror(errno));
        _mp3 = nullptr;
    }
    return ok;
}

}  // namespace Midi
