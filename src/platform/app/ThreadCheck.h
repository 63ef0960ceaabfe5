// Checks of the thread contracts the headers state ("main thread", "not on
// the audio thread"), live in builds without NDEBUG (the Debug and sanitizer
// builds) and compiled to nothing otherwise.
//
// The main thread is the one that started the program until the frame loop
// or an engine reset names another (MainThread::Drain and ResetRunState call
// MakeMainThread), so a test thread that resets the engine acts as the main
// thread from then on. The audio thread is whichever thread is inside an
// AudioRenderScope: the device callback of a sound card, or the main thread
// itself while a headless device pulls a block. So a main-thread call made
// from inside a render fails the main-thread check too.
//
// A check costs a thread_local read, an atomic load and a thread id: no lock,
// no allocation. A failed check calls the failure handler (by default: one
// line on stderr naming the contract, the function and the place, then
// abort).
//
// Header only, so the lowest engine folders use it without a link
// dependency. any thread
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform::threadcheck {

// What a failed check reports: the contract broken (as named below), the
// function and its source place.
using FailureHandler = void (*)(const char* contract, const char* function, const char* file,
                                int line);

namespace detail {

inline void AbortOnFailure(const char* contract, const char* function, const char* file, int line) {
    std::fprintf(stderr, "thread contract broken: %s is %s (%s:%d)\n", function, contract, file,
                 line);
    std::abort();
}

inline std::atomic<std::thread::id> mainThread{};
inline std::atomic<FailureHandler> handler{&AbortOnFailure};
constinit inline thread_local int audioDepth = 0;

// Static initialisation runs on the thread that starts the program.
[[maybe_unused]] inline const bool START_RECORDED =
    (mainThread.store(std::this_thread::get_id()), true);

inline void Fail(const char* contract, const char* function, const char* file, int line) {
    handler.load()(contract, function, file, line);
}

}  // namespace detail

// Names the calling thread the main thread.
inline void MakeMainThread() {
    detail::mainThread.store(std::this_thread::get_id());
}

// True on the thread last named the main thread, inside a render or not.
inline bool IsRecordedMainThread() {
    return detail::mainThread.load() == std::this_thread::get_id();
}
inline bool OnAudioThread() {
    return detail::audioDepth > 0;
}
// True on the main thread outside any render.
inline bool OnMainThread() {
    return !OnAudioThread() && IsRecordedMainThread();
}

// Replaces the failure handler; returns the previous one. For tests.
inline FailureHandler SetFailureHandler(FailureHandler next) {
    return detail::handler.exchange(next);
}

// Marks the calling thread as the audio thread while it lives. Nests.
class AudioRenderScope {
  public:
    AudioRenderScope() noexcept { ++detail::audioDepth; }
    ~AudioRenderScope() { --detail::audioDepth; }
    AudioRenderScope(const AudioRenderScope&) = delete;
    AudioRenderScope& operator=(const AudioRenderScope&) = delete;
};

}  // namespace platform::threadcheck

// The contracts, as the failure names them: a function is "main thread
// only", "not on the audio thread", or callable only "while no render runs"
// (see AudioMixer).
#ifdef NDEBUG
#define FRETLINE_CHECK_CONTRACT(holds, contract) ((void)0)
#else
#define FRETLINE_CHECK_CONTRACT(holds, contract) \
    ((holds) ? (void)0                           \
             : ::platform::threadcheck::detail::Fail(contract, __func__, __FILE__, __LINE__))
#endif
#define FRETLINE_ASSERT_MAIN_THREAD() \
    FRETLINE_CHECK_CONTRACT(::platform::threadcheck::OnMainThread(), "main thread only")
#define FRETLINE_ASSERT_NOT_AUDIO_THREAD() \
    FRETLINE_CHECK_CONTRACT(!::platform::threadcheck::OnAudioThread(), "not on the audio thread")
