// The confirm popup of a rewarded unlock.
#include "catalog/RxPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/CatalogFixture.h"
#include "platform/app/Log.h"

namespace {

using catalog::RxPopup;
using catalogtest::Result;

// What one subscription to Ask() received.
struct Answer {
    // Signals and the end are kept apart because an answer of no (0 signals, ended) differs from
    // one still awaited (0 signals, not ended).
    int signals = 0;
    bool ended = false;
    bool failed = false;
};

// The callbacks hold a reference to the answer, so callers declare it before the subscription;
// locals are destroyed in reverse order, and the answer goes last.
platform::Subscription Listen(Answer& answer) {
    return RxPopup::Ask().Subscribe([&answer] { ++answer.signals; },
                                    [&answer](std::exception_ptr) { answer.failed = true; },
                                    [&answer] { answer.ended = true; });
}

class RxPopupTest : public catalogtest::CatalogFixture {};

TEST_F(RxPopupTest, ShowFadesInThroughThePopupFaderOrOpensAtOnceWithoutIt) {
    {
        // With no popup made yet, Show must log the fact and return. The block ends the capture
        // before the next part.
        platform::Log::Capture log;
        RxPopup::Show();
        EXPECT_TRUE(log.Contains({"confirm popup", "nothing to show"}));
    }

    MakePopupManager();
    MakePopup();
    RxPopup::Show();
    EXPECT_TRUE(PopupShown());
    EXPECT_FLOAT_EQ(popupGroup->alpha, 0.0f);
    EXPECT_FALSE(popupGroup->interactable);
    // The fade is still running at 0.15 s and done by 0.25 s; the popup takes no input until it is
    // complete.
    Run(0.15);
    EXPECT_FALSE(popupGroup->interactable);
    Run(0.1);
    EXPECT_FLOAT_EQ(popupGroup->alpha, 1.0f);
    EXPECT_TRUE(popupGroup->interactable);

    TearDown();
    SetUp();
    MakePopup();
    // There is no popup manager after this second SetUp, so the popup has to be usable at once,
    // without a frame.
    RxPopup::Show();
    EXPECT_TRUE(PopupShown());
    EXPECT_TRUE(popupGroup->interactable);
}

// No result can come without an ad manager, so the stream ends inside the Subscribe call, with no
// signal and no error, rather than leaving the caller waiting.
TEST_F(RxPopupTest, AskWithoutAnAdManagerShowsThePopupAndEndsAtOnce) {
    MakePopup();
    Answer answer;
    auto listening = Listen(answer);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(answer.signals, 0);
    EXPECT_TRUE(answer.ended);
    EXPECT_FALSE(answer.failed);
}

class RxPopupThreaded : public catalogtest::AdsFixture {};

TEST_F(RxPopupThreaded, OKAsksForAVideoAndHidesThePopupAtOnce) {
    Run(catalogtest::VIDEO_LOADED);
    RxPopup::Show();
    Run(0.3);
    popup->OK();
    // No time runs between OK and this check, unlike Close, which fades.
    EXPECT_FALSE(PopupShown());
    EXPECT_TRUE(Shown("Ads/Rewarded"));
}

TEST_F(RxPopupThreaded, ClosePublishesSkippedAndFadesOut) {
    Run(catalogtest::VIDEO_LOADED);
    RxPopup::Show();
    Run(0.3);
    Record();
    popup->Close();
    EXPECT_FALSE(popupGroup->interactable);
    // The published result reaches the recorder with this frame, while the popup is still visible
    // in its fade.
    Frame();
    EXPECT_EQ(results, (std::vector<Result>{Result::Skipped}));
    EXPECT_TRUE(PopupShown());
    Run(0.25);
    EXPECT_FALSE(PopupShown());
    EXPECT_FALSE(Shown("Ads/Rewarded"));
}

TEST_F(RxPopupThreaded, AskSignalsOnlyWhenTheFirstResultAfterItIsFinished) {
    struct Case {
        std::vector<Result> before;  // published before the Ask
        std::vector<Result> after;
        int signals;
        bool ended;
    };
    // For example, Skipped then Finished gives 0 signals, as the first result already ended the
    // wait; with no result at all it stays open.
    const Case cases[] = {
        {{}, {Result::Finished}, 1, true},
        {{}, {Result::Finished, Result::Skipped}, 1, true},
        {{}, {Result::Finished, Result::Finished}, 1, true},
        {{}, {Result::Skipped}, 0, true},
        {{}, {Result::Skipped, Result::Finished}, 0, true},
        {{}, {Result::Failed, Result::Finished}, 0, true},
        {{}, {}, 0, false},
        {{Result::Finished}, {Result::Skipped}, 0, true},
        {{Result::Skipped}, {Result::Finished}, 1, true},
    };
    Run(0.1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        for (Result r : c.before) manager->_workaround.Publish(r);
        // This frame hands out the earlier results before Ask is called, so that they cannot be
        // taken for its answer.
        Frame();
        Answer answer;
        // The cases share one scene, and this subscription lasts for one turn of the loop,
        // including the case left without a result.
        auto listening = Listen(answer);
        EXPECT_TRUE(PopupShown());
        for (Result r : c.after) manager->_workaround.Publish(r);
        Frame();
        EXPECT_EQ(answer.signals, c.signals);
        EXPECT_EQ(answer.ended, c.ended);
        EXPECT_FALSE(answer.failed);
    }
}

}  // namespace
