// Waiting in tests for what another thread or process does. A test waits for
// the event it checks, never a fixed time or a count of turns: on a loaded
// machine or under a sanitizer the other side may be held up for seconds.
#pragma once

#include <chrono>
#include <thread>

namespace testutil {

// How long a test waits for an event before taking it as never coming.
inline constexpr std::chrono::seconds WAIT_LIMIT{30};

// Polls `holds()` until it returns true (then true) or `limit` has passed
// (then false). any thread
template <class Condition>
bool WaitUntil(Condition holds, std::chrono::steady_clock::duration limit = WAIT_LIMIT) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs `round(i)` for i = 0, 1, … at least `rounds` times and on until
// `alongside()` holds — the thread raced against has done its share in the
// meantime — or WAIT_LIMIT has passed. Returns whether `alongside()` held.
template <class Round, class Alongside>
bool RaceUntil(int rounds, Round round, Alongside alongside) {
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    for (int i = 0;; ++i) {
        if (i >= rounds) {
            if (alongside()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
        }
        round(i);
    }
}

}  // namespace testutil
