// A fixed-capacity, lock-free queue for exactly one producer thread and one
// consumer thread (they may be the same thread). Nothing allocates after
// construction; both ends are wait-free. T must be trivially copyable, so a
// slot can be overwritten without running code.
//
// TryPush: producer thread only. TryPop: consumer thread only. Size and
// Empty: any thread (a snapshot that may be stale by the time it is read).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

namespace platform {

template <class T, std::size_t CAPACITY>
class SpscQueue {
    static_assert(CAPACITY > 0 && (CAPACITY & (CAPACITY - 1)) == 0, "capacity is a power of two");
    static_assert(std::is_trivially_copyable_v<T>, "slots are copied as bytes");

  public:
    SpscQueue() = default;
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    static constexpr std::size_t Capacity() { return CAPACITY; }

    // False, and nothing stored, when the queue holds CAPACITY items.
    bool TryPush(const T& item) noexcept {
        const std::size_t tail = _tail.load(std::memory_order_relaxed);
        if (tail - _head.load(std::memory_order_acquire) == CAPACITY) return false;
        _items[tail & (CAPACITY - 1)] = item;
        _tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // False, and `item` untouched, when the queue is empty.
    bool TryPop(T& item) noexcept {
        const std::size_t head = _head.load(std::memory_order_relaxed);
        if (head == _tail.load(std::memory_order_acquire)) return false;
        item = _items[head & (CAPACITY - 1)];
        _head.store(head + 1, std::memory_order_release);
        return true;
    }

    std::size_t Size() const noexcept {
        const std::size_t head = _head.load(std::memory_order_acquire);
        return _tail.load(std::memory_order_acquire) - head;
    }
    bool Empty() const noexcept { return Size() == 0; }

  private:
    // The counters run freely (they never wrap in practice) and are masked
    // into the array; each sits on its own cache line so the two threads do
    // not contend for one.
    static constexpr std::size_t LINE = 64;
    alignas(LINE) std::atomic<std::size_t> _head{0};
    alignas(LINE) std::atomic<std::size_t> _tail{0};
    alignas(LINE) std::array<T, CAPACITY> _items{};
};

}  // namespace platform
