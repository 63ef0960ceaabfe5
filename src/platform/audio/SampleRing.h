// A fixed-capacity, lock-free ring of float samples for exactly one producer
// thread and one consumer thread. The storage is allocated once, at
// construction; Push and Pop neither allocate nor lock, so the producer may
// be the audio thread. A block is pushed whole or not at all, so the
// consumer never sees part of a buffer.
//
// Push: producer thread only. Pop, Clear: consumer thread only (Clear also
// while no producer is pushing). Size: any thread (a snapshot).
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <memory>
#include <span>

namespace platform {

class SampleRing {
  public:
    // `capacity` is rounded up to a power of two.
    explicit SampleRing(std::size_t capacity)
        : _capacity(std::bit_ceil(std::max<std::size_t>(capacity, 1))),
          _samples(std::make_unique<float[]>(_capacity)) {}
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    std::size_t Capacity() const noexcept { return _capacity; }

    // False, and nothing stored, when `block` does not fit in the free room.
    bool Push(std::span<const float> block) noexcept {
        const std::size_t tail = _tail.load(std::memory_order_relaxed);
        const std::size_t used = tail - _head.load(std::memory_order_acquire);
        if (block.size() > _capacity - used) return false;
        const std::size_t at = tail & (_capacity - 1);
        const std::size_t first = std::min(block.size(), _capacity - at);
        std::copy_n(block.data(), first, _samples.get() + at);
        std::copy_n(block.data() + first, block.size() - first, _samples.get());
        _tail.store(tail + block.size(), std::memory_order_release);
        return true;
    }

    // Moves up to `out.size()` samples, oldest first, into `out`; returns how
    // many.
    std::size_t Pop(std::span<float> out) noexcept {
        const std::size_t head = _head.load(std::memory_order_relaxed);
        const std::size_t count =
            std::min(out.size(), _tail.load(std::memory_order_acquire) - head);
        const std::size_t at = head & (_capacity - 1);
        const std::size_t first = std::min(count, _capacity - at);
        std::copy_n(_samples.get() + at, first, out.data());
        std::copy_n(_samples.get(), count - first, out.data() + first);
        _head.store(head + count, std::memory_order_release);
        return count;
    }

    // Drops everything stored.
    void Clear() noexcept {
        _head.store(_tail.load(std::memory_order_acquire), std::memory_order_release);
    }

    std::size_t Size() const noexcept {
        const std::size_t head = _head.load(std::memory_order_acquire);
        return _tail.load(std::memory_order_acquire) - head;
    }

  private:
    // The counters run freely and are masked into the storage; each sits on
    // its own cache line so the two threads do not contend for one.
    static constexpr std::size_t LINE = 64;
    std::size_t _capacity;
    std::unique_ptr<float[]> _samples;
    alignas(LINE) std::atomic<std::size_t> _head{0};
    alignas(LINE) std::atomic<std::size_t> _tail{0};
};

}  // namespace platform
