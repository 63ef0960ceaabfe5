// The recorder: its state, one shared value that the record button, the
// progress indicator, the share button, the interface volume and the capture
// follow, and the component that does what each state asks. The operations
// below are the only ways the rest of the game moves the state:
//
//   from              RecButton   Cancel        Clear
//   Idle              Rec         Idle          Idle
//   Rec               Convert     Idle          Idle
//   Convert           (nothing)   Idle          Idle
//   ShareReady        Rec         (nothing)     Idle
//
// Setting the state it already holds publishes nothing. main thread
//
// The component (one in the game scene), from its first activation:
//   Rec         waits for a conversion still winding down, deletes the last
//               recording's files, starts a new WAV file (Save2Wav) and
//               switches the capture on; "Ui" of the mixer at -80 dB. A WAV
//               that cannot be started ends in Idle with the toast
//               "conversion_error".
//   Convert     capture off; on a pool thread the WAV header is written, then
//               the WAV converts to MP3 (LAME ABR 320) under convertTimeLimit
//               seconds of the frame clock (unscaled). Success: ShareReady;
//               a fault or the time-out: Idle and the toast. The MP3 appears
//               only when whole.
//   Idle        capture off; a conversion under way is cancelled (it leaves
//               no MP3 and shows no toast); a WAV still being captured is
//               deleted.
//   ShareReady  the MP3 at path() waits to be shared.
//
// Capture is a tap on the mixer's final mix (audio thread): while the switch
// is on it only queues the buffer for the WAV writer's thread and counts the
// samples. On the first whole buffer that brings the count to recordLength
// seconds it switches itself off and raises a flag; the next frame (main
// thread) moves the state to Convert. The audio thread never locks,
// allocates or touches a file here.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"

namespace platform {
class AudioMixer;
}

namespace recording {

class Recorder : public platform::Component {
  public:
    // Numeric values are part of the state's contract: never renumber.
    enum class State : int { Idle = 0, Rec = 1, Convert = 2, ShareReady = 3 };

    static inline platform::ObservableValue<State> state{State::Idle};

    // The record button's action.
    static void RecButton();
    // Ends a recording in progress; a recording ready to share stays.
    static void Cancel();
    // Back to Idle from every state.
    static void Clear();

    // Back to the start of the run (tests and fresh runs): Idle, with no
    // subscriber.
    static void ResetRunState();

    // The MP3 of the recording: the WAV's path with ".mp3". main thread
    static std::filesystem::path path();

    // What turns the WAV into the MP3 (Wav2Mp3::Convert unless a test sets
    // another; an empty function restores it). Runs on a pool thread; ""
    // or the fault. main thread
    using Converter = std::function<std::string(const std::filesystem::path& wav,
                                                const std::filesystem::path& mp3, int preset,
                                                const std::atomic<bool>* cancel)>;
    static void SetConverter(Converter converter);

    // ---- scene settings ----
    // The recording files' base name (in the data folder's recordings/).
    std::string fileName = "recording";
    // The longest recording, and the longest time allowed for finishing and
    // converting it, in seconds.
    float recordLength = 30.0f;
    float convertTimeLimit = 60.0f;
    // The mixer whose final mix is recorded and whose "Ui" is lowered while
    // recording; null: AudioMixer::Main().
    platform::AudioMixer* mixer = nullptr;

    // The capture, as the mixer's tap calls it. audio thread
    static void Capture(const float* buffer, int frames, int channels) noexcept;

    ~Recorder() override;

  protected:
    void OnCreate() override;
    void OnFirstActive() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    struct Job;

    void Enter(State s);
    void StartRecording();
    void Compress();
    void CancelConversion();
    void Fail(const std::string& fault);
    void Release();

    platform::AudioMixer* _mixer = nullptr;
    int _tap = -1;
    float _normalUi = 0.0f;  // the "Ui" level before the take
    bool _silenced = false;  // the take has set "Ui" to silence
    int _sampleRate = 0;
    bool _capturing = false;  // a WAV file is being captured (main thread)
    std::shared_ptr<Job> _job;
    platform::Subscription _conversion;
    platform::SubscriptionBag _subscriptions;
};

}  // namespace recording
