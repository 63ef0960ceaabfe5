// Helpers for walking sequences. main thread (they keep no state).
//
//   ForEach(items, action)  copies `items` into a new list, then calls
//                           `action` on every element of the copy in order:
//                           changes to `items` during the walk do not affect it.
//   Do(items, action)       a lazy view that yields every element of `items`
//                           unchanged and calls `action` on each element as it
//                           is yielded (read, or stepped past unread), once;
//                           nothing runs until the view is walked.
//                           The view refers to `items` (keep them alive while
//                           walking) or owns a temporary range passed to it.
//                           It is an input range: each walk goes once through.
#pragma once

#include <iterator>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

namespace util {

class CollectionHelpers {
  public:
    template <std::ranges::input_range R, class F>
    static void ForEach(R&& items, F&& action) {
        using Value = std::ranges::range_value_t<R>;
        std::vector<Value> copy;
        for (auto&& item : items) copy.push_back(item);
        for (Value& item : copy) action(item);
    }

    template <std::ranges::view V, class F>
    class DoView : public std::ranges::view_interface<DoView<V, F>> {
      public:
        DoView() = default;
        DoView(V base, F action) : _base(std::move(base)), _action(std::move(action)) {}

        class Sentinel {
          public:
            Sentinel() = default;
            explicit Sentinel(std::ranges::sentinel_t<V> end) : _end(std::move(end)) {}
            const std::ranges::sentinel_t<V>& base() const { return _end; }

          private:
            std::ranges::sentinel_t<V> _end{};
        };

        class Iterator {
          public:
            using difference_type = std::ranges::range_difference_t<V>;
            using value_type = std::ranges::range_value_t<V>;

            Iterator() = default;
            Iterator(DoView* parent, std::ranges::iterator_t<V> current)
                : _parent(parent), _current(std::move(current)) {}

            // The action runs once per element the walk passes: when it is
            // first read, or when the walk steps past it unread.
            std::ranges::range_reference_t<V> operator*() const {
                Act();
                return *_current;
            }
            Iterator& operator++() {
                Act();
                ++_current;
                _called = false;
                return *this;
            }
            void operator++(int) { ++*this; }

            friend bool operator==(const Iterator& it, const Sentinel& s) {
                return it._current == s.base();
            }

          private:
            void Act() const {
                if (_called) return;
                _parent->_action(*_current);
                _called = true;
            }

            DoView* _parent = nullptr;
            std::ranges::iterator_t<V> _current{};
            mutable bool _called = false;
        };

        Iterator begin() { return Iterator(this, std::ranges::begin(_base)); }
        Sentinel end() { return Sentinel(std::ranges::end(_base)); }

      private:
        V _base{};
        F _action{};
    };

    template <std::ranges::viewable_range R, class F>
    static auto Do(R&& items, F action) {
        using V = std::views::all_t<R>;
        return DoView<V, F>(std::views::all(std::forward<R>(items)), std::move(action));
    }
};

}  // namespace util
