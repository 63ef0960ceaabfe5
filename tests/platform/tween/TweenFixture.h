// A test fixture for the tween layer: every test starts and ends with an
// empty TweenManager and a fresh frame clock, and drives frames by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Time.h"
#include "platform/tween/TweenManager.h"

namespace testutil {

class TweenFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::TweenManager::ResetRunState();
        platform::Time::ResetRunState();
    }
    void TearDown() override {
        platform::TweenManager::ResetRunState();
        platform::Time::ResetRunState();
    }

    // `count` frames of `seconds` each, scaled and unscaled alike.
    static void Frames(int count, float seconds) {
        for (int i = 0; i < count; ++i) platform::TweenManager::Update(seconds, seconds);
    }
    static void Frame(float seconds) { platform::TweenManager::Update(seconds, seconds); }

    // What callbacks append to, in the order they ran.
    std::vector<std::string> log;
    auto Note(std::string what) {
        return [this, what = std::move(what)] { log.push_back(what); };
    }
};

}  // namespace testutil
