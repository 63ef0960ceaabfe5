// The confirm popup of a rewarded unlock: "Open new element for viewing
// ads?" with OK and close. One popup in the game scene, made the static
// `instance` by the hub at its creation; inactive until shown.
//
//   Show()    fades the popup in through the popup fader; it takes touches
//             once the fade ends
//   OK()      asks the ad manager for a rewarded video, then deactivates the
//             popup at once (the video follows)
//   Close()   publishes Skipped on the ad manager's results, then fades the
//             popup out (the close button, and the back key while it shows)
//
// Whoever opens it waits for the first result of the ad manager after the
// tap (Ask() does both): Finished unlocks, Failed (no video, a toast says so)
// and Skipped (closed, or the video closed early) leave things locked.
// main thread
#pragma once

#include <string>

#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"

namespace catalog {

// What an offer unlocks: a chord's name with its panel's string count, or an
// item key (strings 0).
struct RxOffered {
    std::string name;
    int strings = 0;
};

class RxPopup : public platform::Component {
  public:
    // The popup in use; null until a popup's init() and after it is gone.
    static inline RxPopup* instance = nullptr;
    using Offered = RxOffered;
    // What the offer asked last unlocks, set by whoever asks; the rewarded
    // video's showcase shows it.
    static inline Offered offered;

    // Back to the start of the run (tests and fresh runs).
    static void ResetRunState() {
        instance = nullptr;
        offered = Offered{};
    }

    ~RxPopup() override;

    // Makes this popup the `instance` and lets the shell's back key close
    // it (ui::Shell::closePopup).
    void init();

    // Shows `instance`; without one, only logs.
    static void Show();
    // Shows `instance` and waits for the ad manager's first result after
    // this call: one Signal if it is Finished, then the end; the end alone
    // for any other result. Without an ad manager the stream is empty.
    static platform::Stream<platform::Signal> Ask();

    void OK();
    void Close();

  protected:
    void OnDestroy() override;
};

}  // namespace catalog
