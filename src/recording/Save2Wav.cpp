#include "recording/Save2Wav.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/app/Application.h"
#include "platform/audio/Pcm16.h"
#include "platform/audio/SampleRing.h"

namespace recording {

namespace {

// How long the writer sleeps when the ring is empty: short enough that the
// ring stays nearly empty, long enough to cost nothing.
constexpr auto WRITER_NAP = std::chrono::milliseconds(5);

struct State {
    std::string fileName;
    std::filesystem::path filePath;
    bool pathKnown = false;
    int fd = -1;
    std::filesystem::path openPath;

    // Allocated once, at the first file: the hand-over from the audio thread.
    std::unique_ptr<platform::SampleRing> ring;
    // Set while the audio thread may hand buffers over.
    std::atomic<bool> accepting{false};
    // Buffers being handed over right now (0 or 1 with one audio thread).
    std::atomic<int> appending{0};
    // A buffer that did not fit in the ring: the file misses samples.
    std::atomic<bool> overrun{false};

    std::thread writer;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stop = false;       // under wakeMutex
    std::string writeError;  // the writer's, read after it has been joined

    // A run that ends while recording: the writer must not outlive the
    // state it drains (a joinable thread would end the program).
    ~State() {
        if (!writer.joinable()) return;
        {
            std::lock_guard lock(wakeMutex);
            stop = true;
        }
        wake.notify_one();
        writer.join();
    }
};

State& S() {
    static State state;
    return state;
}

std::string Fault(const std::filesystem::path& path, const std::string& reason) {
    return path.string() + ": " + reason;
}

// Writes all of `bytes` at the descriptor's position; "" or the reason.
std::string WriteAll(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::strerror(errno);
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return {};
}

void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The writer of the open file: drains the ring, converts, appends. After a
// write fault it keeps draining (so the audio thread is never refused for
// it) but writes nothing more.
void Write(int fd) {
    State& s = S();
    std::array<float, Save2Wav::KB_8> floats{};
    std::array<std::int16_t, Save2Wav::KB_8> ints{};
    std::array<std::uint8_t, 2 * Save2Wav::KB_8> bytes{};
    for (;;) {
        bool stopping = false;
        {
            std::unique_lock lock(s.wakeMutex);
            stopping = s.stop;
        }
        for (std::size_t n; (n = s.ring->Pop(floats)) > 0;) {
            if (!s.writeError.empty()) continue;
            platform::Pcm16::FromFloat(floats.data(), ints.data(), n);
            for (std::size_t i = 0; i < n; ++i)
                PutLe(&bytes[2 * i], static_cast<std::uint16_t>(ints[i]), 2);
            s.writeError = WriteAll(fd, bytes.data(), 2 * n);
        }
        // The stop was seen before this last drain, so nothing is left.
        if (stopping) return;
        std::unique_lock lock(s.wakeMutex);
        s.wake.wait_for(lock, WRITER_NAP, [&] { return s.stop; });
    }
}

// Ends the writer after it has appended everything queued.
void StopWriter() {
    State& s = S();
    s.accepting.store(false, std::memory_order_seq_cst);
    // A buffer that was let in before the switch is copied whole first.
    while (s.appending.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    if (!s.writer.joinable()) return;
    {
        std::lock_guard lock(s.wakeMutex);
        s.stop = true;
    }
    s.wake.notify_one();
    s.writer.join();
}

void CloseAndRemove() {
    State& s = S();
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    std::error_code ec;
    std::filesystem::remove(s.openPath, ec);
}

}  // namespace

void Save2Wav::SetFileName(std::string name) {
    S().fileName = std::move(name);
    S().pathKnown = false;
}

const std::filesystem::path& Save2Wav::FilePath() {
    State& s = S();
    if (!s.pathKnown) {
        s.filePath = platform::Application::PersistentDataPath() / (s.fileName + ".wav");
        s.pathKnown = true;
    }
    return s.filePath;
}

int Save2Wav::CreateEmpty(const std::filesystem::path& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = Fault(path, std::string("cannot create: ") + std::strerror(errno));
        return -1;
    }
    const std::array<std::uint8_t, HEADER_SIZE> zeros{};
    const std::string reason = WriteAll(fd, zeros.data(), zeros.size());
    if (!reason.empty()) {
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove(path, ec);
        error = Fault(path, "cannot write: " + reason);
        return -1;
    }
    return fd;
}

std::string Save2Wav::CreateFile() {
    State& s = S();
    Reset();
    const std::filesystem::path& path = FilePath();
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return Fault(path, "cannot create its folder: " + ec.message());
    std::string error;
    const int fd = CreateEmpty(path, error);
    if (fd < 0) return error;
    if (!s.ring) s.ring = std::make_unique<platform::SampleRing>(RING_SAMPLES);
    s.ring->Clear();
    s.fd = fd;
    s.openPath = path;
    s.writeError.clear();
    s.overrun.store(false);
    s.stop = false;
    s.writer = std::thread(Write, fd);
    s.accepting.store(true, std::memory_order_seq_cst);
    return {};
}

bool Save2Wav::ConvertAndWrite(std::span<const float> samples) {
    State& s = S();
    s.appending.fetch_add(1, std::memory_order_seq_cst);
    bool taken = false;
    if (s.accepting.load(std::memory_order_seq_cst)) {
        taken = s.ring->Push(samples);
        if (!taken) s.overrun.store(true, std::memory_order_relaxed);
    }
    s.appending.fetch_sub(1, std::memory_order_seq_cst);
    return taken;
}

std::string Save2Wav::WriteHeader(int hz, int channels, int frames) {
    State& s = S();
    StopWriter();
    if (s.fd < 0) return {};
    std::string reason = s.writeError.empty() ? std::string() : "cannot write: " + s.writeError;
    if (reason.empty() && s.overrun.load())
        reason = "samples were lost: the disk did not keep up with the recording";
    if (reason.empty() && (hz <= 0 || channels <= 0 || frames < 0))
        reason = "no valid format to write (" + std::to_string(hz) + " Hz, " +
                 std::to_string(channels) + " channels, " + std::to_string(frames) + " frames)";
    struct stat info {};
    if (reason.empty() && ::fstat(s.fd, &info) != 0)
        reason = std::string("cannot read its length: ") + std::strerror(errno);
    if (reason.empty()) {
        const auto ch = static_cast<std::uint32_t>(channels);
        const auto rate = static_cast<std::uint32_t>(hz);
        std::array<std::uint8_t, HEADER_SIZE> header{};
        std::memcpy(&header[0], "RIFF", 4);
        PutLe(&header[4], static_cast<std::uint32_t>(info.st_size - 8), 4);
        std::memcpy(&header[8], "WAVEfmt ", 8);
        PutLe(&header[16], 16, 4);
        PutLe(&header[20], 1, 2);
        PutLe(&header[22], ch, 2);
        PutLe(&header[24], rate, 4);
        PutLe(&header[28], rate * ch * 2, 4);
        PutLe(&header[32], ch * 2, 2);
        PutLe(&header[34], 16, 2);
        std::memcpy(&header[36], "data", 4);
        PutLe(&header[40], ch * 2 * static_cast<std::uint32_t>(frames), 4);
        if (::lseek(s.fd, 0, SEEK_SET) != 0)
            reason = std::string("cannot seek: ") + std::strerror(errno);
        if (reason.empty()) {
            const std::string fault = WriteAll(s.fd, header.data(), header.size());
            if (!fault.empty()) reason = "cannot write: " + fault;
        }
    }
    if (reason.empty()) {
        const int fd = s.fd;
        s.fd = -1;
        if (::close(fd) == 0) return {};
        reason = std::string("cannot close: ") + std::strerror(errno);
    }
    const std::filesystem::path path = s.openPath;
    CloseAndRemove();
    return Fault(path, reason);
}

void Save2Wav::Reset() {
    State& s = S();
    StopWriter();
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    std::error_code ec;
    std::filesystem::remove(FilePath(), ec);
}

}  // namespace recording
