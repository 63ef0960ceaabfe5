// Headless runs and the shared thread pool: on the virtual clock a frame
// takes no time, so without waiting for the pool a job's result would come
// back after however many frames the machine's speed allows.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/app/TempDir.h"
#include "platform/backend/CommandLine.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/rx/MainThread.h"
#include "platform/rx/ThreadPool.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneManager.h"

namespace {

using namespace platform;

// Hands a slow job to the pool at its first frame; the job's result, posted
// back to the main thread, shows the object "Done".
class SlowJob : public Component {
  public:
    GameObject* done = nullptr;

  protected:
    void OnFirstActive() override {
        GameObject* target = done;
        ThreadPool::Shared().Submit([target] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            MainThread::Post([target] { target->SetActive(true); });
        });
    }
};

TEST(HeadlessRunnerThreaded, WhatThePoolWasHandedComesBackAtTheNextFrame) {
    ResetEngineRunState();
    SceneManager::Register(0, [](Scene& scene) {
        GameObject* done = scene.CreateObject("Done");
        done->SetActive(false);
        scene.CreateObject("Job")->AddComponent<SlowJob>()->done = done;
    });
    testutil::TempDir tmp;
    const auto script = tmp.Write("run.txt", "wait 0.02\nexpect-active Done\n");
    auto parsed = CommandLine::Parse(
        {"--headless", "--script", script.string(), "--data-dir", (tmp / "data").string()});
    ASSERT_TRUE(parsed.line) << parsed.error;
    std::ostringstream err;
    EXPECT_EQ(HeadlessRunner::Run(*parsed.line, err), 0) << err.str();
    // Nothing of the run's scene may be reached once the test is over.
    ThreadPool::Shared().WaitIdle();
    ResetEngineRunState();
}

}  // namespace
