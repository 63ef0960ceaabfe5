/*
 * Runs the rewarded video as a small state machine on the main thread: a finished load sets
 * `_loaded`, Show() trades it for `_showing`, and EndShow() leaves that state for both Finish()
 * and CloseEarly(). Playing time is kept as an end time while the video runs and as seconds left
 * while it is held, and the focus and pause listeners switch between the two. Only the raising of
 * events is posted to the event thread.
 */
#include "platform/ads/RewardBasedVideoAd.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/ads/AdEventThread.h"
#include "platform/ads/AdLoad.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/MobileAds.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/rx/EventStream.h"
#include "platform/rx/MainThread.h"
#include "platform/scene/Time.h"

namespace platform {

RewardBasedVideoAd& RewardBasedVideoAd::Instance() {
    // Never freed: the event thread may still raise its events at exit.
    static RewardBasedVideoAd* const ad = new RewardBasedVideoAd;
    return *ad;
}

void RewardBasedVideoAd::LoadAd(const AdRequest& /*request*/, const std::string& adUnitId) {
    _adUnitId = adUnitId;
    // A video already loaded is given up as soon as a new load starts, so a failed load leaves
    // nothing to show.
    _loaded = false;
    _load = detail::ScheduleAdLoad(AdKind::Rewarded, [this](std::optional<std::string> failure) {
        if (failure) {
            // The reason is copied into the task, because `failure` is gone by the time the event
            // thread runs it.
            AdEventThread::Post([this, reason = *failure] { _failedToLoad.Raise({reason}); });
            return;
        }
        _loaded = true;
        AdEventThread::Post([this] { _loadedEvent.Raise(); });
    });
}

void RewardBasedVideoAd::Show() {
    if (!_loaded) {
        Log::Warning("ads: no rewarded video is loaded; not shown");
        return;
    }
    if (_showing) {
        Log::Warning("ads: a rewarded video is already playing");
        return;
    }
    // Cleared at the start of the show rather than its end, so the next video can load while this
    // one plays.
    _loaded = false;
    _showing = true;
    _held = false;
    _left = MobileAds::RewardedDuration();
    AdOverlay::ShowRewarded([this] { CloseEarly(); });
    _tick = MainThread::OnFrame().Subscribe([this] { UpdateCountdown(); });
    _focusListener = Application::AddFocusListener([this](bool) { FollowApplication(); });
    _pauseListener = Application::AddPauseListener([this](bool) { FollowApplication(); });
    Resume();
    // Listeners report only later changes, so a show started while the application is already
    // unfocused or paused is held here.
    FollowApplication();
}

bool RewardBasedVideoAd::Held() {
    return !Application::IsFocused() || Application::IsPaused();
}

void RewardBasedVideoAd::FollowApplication() {
    if (!_showing) return;
    // Focus loss and pause share one hold: the second of them finds `_held` set and leaves `_left`
    // alone, and the video resumes only when both are over. Held 1.2 s into a 3 s video, `_left`
    // is 1.8; resumed at time 10, the video ends at 11.8.
    if (Held() && !_held) {
        // Nobody watches a video behind another window or a paused app.
        _left = std::max(0.0, _endsAt - Time::unscaledTime);
        _finish.Dispose();
        _held = true;
    } else if (!Held() && _held) {
        Resume();
    }
    UpdateCountdown();
}

void RewardBasedVideoAd::Resume() {
    _held = false;
    _endsAt = Time::unscaledTime + _left;
    _finish = MainThread::After(
        _left, [this] { Finish(); }, /*unscaled=*/true);
    UpdateCountdown();
}

void RewardBasedVideoAd::UpdateCountdown() {
    const double left = _held ? _left : std::max(0.0, _endsAt - Time::unscaledTime);
    // Rounds up, so 2.1 shows 3 and 0 appears only at the end. The small subtraction keeps a
    // rounding error such as 2.0000000001 from showing 3.
    AdOverlay::SetCountdown(std::to_string(static_cast<int>(std::ceil(left - 1e-9))));
}

void RewardBasedVideoAd::StopFollowingApplication() {
    Application::RemoveListener(_focusListener);
    Application::RemoveListener(_pauseListener);
    // Listener ids start at 1, so 0 matches none and a repeated call removes nothing.
    _focusListener = _pauseListener = 0;
}

bool RewardBasedVideoAd::EndShow() {
    // Whichever of Finish() and CloseEarly() comes second gets false here and posts nothing, so a
    // show raises closed at most once.
    if (!_showing) return false;
    _showing = false;
    _held = false;
    _tick.Dispose();
    _finish.Dispose();
    StopFollowingApplication();
    AdOverlay::HideRewarded();
    return true;
}

void RewardBasedVideoAd::Finish() {
    if (!EndShow()) return;
    // One task: nothing can come between the reward and the close.
    AdEventThread::Post([this] {
        _rewarded.Raise(AdReward{REWARD_TYPE, REWARD_AMOUNT});
        _closed.Raise();
    });
}

void RewardBasedVideoAd::CloseEarly() {
    if (!EndShow()) return;
    AdEventThread::Post([this] { _closed.Raise(); });
}

// Drops a running show without raising closed; MobileAds::ResetRunState resets the overlay itself
// afterwards.
void RewardBasedVideoAd::ResetForTests() {
    _load.Dispose();
    _finish.Dispose();
    _tick.Dispose();
    StopFollowingApplication();
    _loaded = false;
    _showing = false;
    _held = false;
    _adUnitId.clear();
    _loadedEvent.Clear();
    _failedToLoad.Clear();
    _rewarded.Clear();
    _closed.Clear();
}

}  // namespace platform
