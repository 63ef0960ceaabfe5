/*
 * Streams PCM through LAME into a temporary file that becomes the target only at the end. Open
 * must succeed before Write, which may be called repeatedly, and Close finishes the output; a
 * non-null _lame marks the writer as open. Faults during the work go through Fail, which discards
 * the encoder, the stream and the temporary file, so after one the writer must be opened again.
 */
#include "platform/media/Mp3Writer.h"

#include <lame/lame.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/media/PartFile.h"

namespace platform {

namespace {

// LAME's flush needs at most this many bytes.
constexpr std::size_t FLUSH_BYTES = 7200;

}  // namespace

std::string Mp3Writer::Fail(const std::string& reason) {
    Discard();
    return _target.string() + ": " + reason;
}

std::string Mp3Writer::Open(const std::filesystem::path& target, int sampleRate, int channels,
                            int preset) {
    Discard();
    _target = target;
    if (channels != 1 && channels != 2)
        return Fail(std::to_string(channels) + " channels (MP3 takes 1 or 2)");
    if (sampleRate < 1) return Fail("sample rate " + std::to_string(sampleRate) + " is not usable");
    _channels = channels;
    std::string why;
    const int fd = PartFile::Create(target, _temporary, why);
    if (fd < 0) return Fail("cannot create: " + why);
    // Readable too: the tag is written over the first frame at the end.
    _file = ::fdopen(fd, "w+b");
    if (!_file) {
        // Taken before close can change errno. With no stream made, the descriptor still belongs
        // to this method, and Release would not close it.
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return Fail("cannot create: " + reason);
    }
    _lame = lame_init();
    if (!_lame) return Fail("the MP3 encoder did not start");
    lame_set_in_samplerate(_lame, sampleRate);
    lame_set_num_channels(_lame, channels);
    lame_set_preset(_lame, preset);
    if (lame_init_params(_lame) < 0)
        return Fail("the MP3 encoder refuses " + std::to_string(sampleRate) + " Hz, " +
                    std::to_string(channels) + " channels, preset " + std::to_string(preset));
    return {};
}

std::string Mp3Writer::Append(int bytes) {
    // A negative count is LAME's error code; 0 is normal, as LAME holds samples back until it has
    // a whole frame to write.
    if (bytes < 0) return Fail("MP3 encoding failed (" + std::to_string(bytes) + ")");
    if (bytes > 0 && std::fwrite(_mp3.data(), 1, static_cast<std::size_t>(bytes), _file) !=
                         static_cast<std::size_t>(bytes))
        return Fail(std::string("cannot write: ") + std::strerror(errno));
    return {};
}

std::string Mp3Writer::Write(std::span<const std::int16_t> interleaved) {
    if (!_lame) return _target.string() + ": not open";
    // LAME counts samples per channel: 2304 stereo values are 1152 frames, which makes the buffer
    // below 1152 + 288 + 7200 = 8640 bytes.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(_channels);
    if (frames == 0) return {};
    // The worst case LAME documents: 1.25 × samples + 7200 bytes.
    _mp3.resize(frames + frames / 4 + FLUSH_BYTES);
    const int size = static_cast<int>(_mp3.size());
    // LAME's buffers are not const, but it only reads the input.
    auto* pcm = const_cast<short*>(interleaved.data());
    // The interleaved call takes two values per frame and would read past the end of mono input,
    // so mono goes in as separate channels sharing one buffer.
    const int bytes = _channels == 2 ? lame_encode_buffer_interleaved(
                                           _lame, pcm, static_cast<int>(frames), _mp3.data(), size)
                                     : lame_encode_buffer(_lame, pcm, pcm, static_cast<int>(frames),
                                                          _mp3.data(), size);
    return Append(bytes);
}

std::string Mp3Writer::Close() {
    if (!_lame) return _target.string() + ": not open";
    _mp3.resize(FLUSH_BYTES);
    std::string fault =
        Append(lame_encode_flush(_lame, _mp3.data(), static_cast<int>(_mp3.size())));
    if (!fault.empty()) return fault;
    // LAME keeps the first frame for the stream's tag (its length, encoder
    // delay and padding); left blank, players guess the duration of an
    // average-bit-rate stream from its first frame and play the padding.
    if (std::fflush(_file) != 0) return Fail(std::string("cannot write: ") + std::strerror(errno));
    // Needs both the encoder's totals and the open stream, so it comes after the flush and before
    // lame_close.
    lame_mp3_tags_fid(_lame, _file);
    lame_close(_lame);
    _lame = nullptr;
    // fclose ends the stream even when it fails, so _file is cleared before the check to keep
    // Discard from closing it twice.
    const int closed = std::fclose(_file);
    _file = nullptr;
    if (closed != 0) return Fail(std::string("cannot write: ") + std::strerror(errno));
    std::error_code ec;
    std::filesystem::rename(_temporary, _target, ec);
    if (ec) return Fail("cannot put the file in place: " + ec.message());
    // Cleared so that a later Discard, including the destructor's, has nothing to remove.
    _temporary.clear();
    return {};
}

void Mp3Writer::Release() {
    if (_lame) lame_close(_lame);
    _lame = nullptr;
    if (_file) std::fclose(_file);
    _file = nullptr;
}

void Mp3Writer::Discard() {
    Release();
    if (_temporary.empty()) return;
    std::error_code ec;
    std::filesystem::remove(_temporary, ec);
    _temporary.clear();
}

}  // namespace platform
