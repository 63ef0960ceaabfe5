#include "platform/tween/TweenManager.h"

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "platform/tween/TweenBase.h"

namespace platform {

namespace {

constexpr std::uint32_t DEFAULT_SEED = 20240601u;

struct Registry {
    std::vector<std::shared_ptr<TweenBase>> tweens;     // in creation order
    std::vector<std::shared_ptr<TweenBase>> forgotten;  // by a Reset during Update
    bool updating = false;
    std::uint64_t resets = 0;
    std::mt19937 random{DEFAULT_SEED};
};

Registry& State() {
    static Registry registry;
    return registry;
}

// Every registered tween, copied: callbacks run while these lists are walked.
std::vector<std::shared_ptr<TweenBase>> Snapshot() {
    return State().tweens;
}

}  // namespace

void TweenManager::Add(std::shared_ptr<TweenBase> tween) {
    State().tweens.push_back(std::move(tween));
}

namespace {

// A frame's delta that is negative, NaN or infinite counts as no time: one
// bad frame must not wreck the clock of every tween.
double Sanitize(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0;
}

// Clears the updating flag however Update is left (a callback may throw).
struct UpdatingScope {
    explicit UpdatingScope(bool& updating) : flag(updating) { flag = true; }
    ~UpdatingScope() { flag = false; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;
    bool& flag;
};

}  // namespace

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    Registry& state = State();
    const double scaled = Sanitize(deltaTime);
    const double unscaled = Sanitize(unscaledDeltaTime);
    {
        UpdatingScope scope(state.updating);
        // Indexed up to the count at entry: tweens added by callbacks wait for
        // the next Update. A Reset from a callback ends the pass.
        const std::size_t count = state.tweens.size();
        const std::uint64_t resets = state.resets;
        for (std::size_t i = 0; i < count && state.resets == resets; ++i) {
            std::shared_ptr<TweenBase> tween = state.tweens[i];
            if (tween->_killed || !tween->_playing || tween->IsNested()) continue;
            const double step = tween->_unscaled ? unscaled : scaled;
            if (tween->AdvanceTo(tween->_elapsed + step)) tween->Kill();
        }
    }

    std::vector<std::shared_ptr<TweenBase>> kept;
    std::vector<std::shared_ptr<TweenBase>> dropped;
    kept.reserve(state.tweens.size());
    for (auto& tween : state.tweens) {
        if (tween->_killed) {
            dropped.push_back(std::move(tween));
        } else if (!tween->IsNested()) {
            kept.push_back(std::move(tween));
        }
    }
    state.tweens.swap(kept);
    for (auto& tween : state.forgotten) dropped.push_back(std::move(tween));
    state.forgotten.clear();
    for (auto& tween : dropped) tween->Release();
}

int TweenManager::Kill(const TweenId& id, bool complete) {
    if (id.IsEmpty()) return 0;
    int killed = 0;
    for (auto& tween : Snapshot()) {
        if (tween->IsActive() && !tween->IsNested() && tween->_id == id) {
            tween->Kill(complete);
            ++killed;
        }
    }
    return killed;
}

int TweenManager::KillTarget(const void* target, bool complete) {
    if (!target) return 0;
    int killed = 0;
    for (auto& tween : Snapshot()) {
        if (tween->IsActive() && !tween->IsNested() && tween->_target == target) {
            tween->Kill(complete);
            ++killed;
        }
    }
    return killed;
}

void TweenManager::KillAll(bool complete) {
    for (auto& tween : Snapshot()) {
        if (tween->IsActive() && !tween->IsNested()) tween->Kill(complete);
    }
}

int TweenManager::ActiveCount() {
    int active = 0;
    for (const auto& tween : State().tweens) {
        if (tween->IsActive() && !tween->IsNested()) ++active;
    }
    return active;
}

void TweenManager::ResetRunState() {
    Registry& state = State();
    std::vector<std::shared_ptr<TweenBase>> all;
    all.swap(state.tweens);
    ++state.resets;
    state.random.seed(DEFAULT_SEED);
    for (auto& tween : all) {
        if (state.updating) {
            // The tween being advanced may still be on the stack: it only
            // stops now and is released when Update ends.
            tween->_killed = true;
            tween->_playing = false;
            state.forgotten.push_back(std::move(tween));
        } else {
            tween->Release();
        }
    }
}

void TweenManager::SetRandomSeed(std::uint32_t seed) {
    State().random.seed(seed);
}

float TweenManager::RandomValue() {
    return static_cast<float>(State().random() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace platform
