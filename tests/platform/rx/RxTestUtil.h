// Helpers for the reactive-core tests: a source driven by hand, a recorder of
// what a subscriber received, and a fixture with a fresh frame clock.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/rx/MainThread.h"
#include "platform/rx/Stream.h"
#include "platform/scene/Time.h"

namespace rxtest {

using platform::Observer;
using platform::Stream;
using platform::Subscription;

// A stream whose notifications the test sends by hand, counting how many
// subscriptions it has started and how many of them were disposed.
template <class T>
class ManualSource {
  public:
    Stream<T> AsStream() {
        auto state = _state;
        return Stream<T>([state](const Observer<T>& down) {
            ++state->subscribed;
            auto index = state->observers.size();
            state->observers.push_back(std::make_shared<Observer<T>>(down));
            return Subscription([state, index] {
                ++state->disposed;
                state->observers[index].reset();
            });
        });
    }

    void Next(const T& value) {
        for (auto& o : Live()) o->OnNext(value);
    }
    void Complete() {
        for (auto& o : Live()) o->OnCompleted();
    }
    void Error(const std::string& message) {
        auto error = std::make_exception_ptr(std::runtime_error(message));
        for (auto& o : Live()) o->OnError(error);
    }

    int Subscribed() const { return _state->subscribed; }
    int Disposed() const { return _state->disposed; }
    int Active() const { return _state->subscribed - _state->disposed; }

  private:
    struct State {
        std::vector<std::shared_ptr<Observer<T>>> observers;
        int subscribed = 0;
        int disposed = 0;
    };

    std::vector<std::shared_ptr<Observer<T>>> Live() {
        std::vector<std::shared_ptr<Observer<T>>> live;
        for (auto& o : _state->observers) {
            if (o) live.push_back(o);
        }
        return live;
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

// What one subscriber received.
template <class T>
struct Recorder {
    std::vector<T> values;
    int completions = 0;
    int errors = 0;
    std::exception_ptr error;

    Subscription Attach(const Stream<T>& stream) {
        return stream.Subscribe([this](const T& v) { values.push_back(v); },
                                [this](std::exception_ptr e) {
                                    ++errors;
                                    error = e;
                                },
                                [this] { ++completions; });
    }

    bool Ended() const { return completions + errors > 0; }

    std::string ErrorMessage() const {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    template <class E>
    bool ErrorIs() const {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const E&) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

// A fresh frame clock and main-thread queue around each test.
class FrameClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::Time::ResetRunState();
        platform::MainThread::ResetRunState();
    }
    void TearDown() override {
        platform::MainThread::ResetRunState();
        platform::Time::ResetRunState();
    }

    // One frame of `seconds` (unscaled) as the main loop runs it.
    static void Frame(float seconds) {
        platform::Time::Advance(seconds);
        platform::MainThread::Drain();
    }
};

}  // namespace rxtest
