#include "recording/Recorder.h"

#include <chrono>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "localization/LanguageController.h"
#include "platform/app/Log.h"
#include "platform/audio/AudioMixer.h"
#include "recording/Save2Wav.h"
#include "recording/Wav2Mp3.h"
#include "ui/Toast.h"

namespace recording {

namespace {

// What the audio thread's capture shares with the main and pool threads.
// Every access is sequentially consistent: the switch orders the rest.
struct CaptureState {
    std::atomic<bool> isRecording{false};
    // Float values captured, all channels counted.
    std::atomic<std::int64_t> samples{0};
    // Set by the capture on reaching the length; the main thread takes it.
    std::atomic<bool> lengthReached{false};
    // A buffer whose channel count the WAV cannot hold (not 1 or 2, or not
    // that of the first buffer): the recording is damaged.
    std::atomic<bool> badFormat{false};
    std::atomic<int> channels{0};
    // Captures running right now; the header waits for them.
    std::atomic<int> inCapture{0};
    // Written before the switch goes on, read only while it is on.
    double valuesPerSecond = 2 * 44100.0;
    double recordLength = 30.0;
};

// Constant-initialised: the audio thread never runs a static's first-use guard.
constinit CaptureState g_capture;

CaptureState& C() {
    return g_capture;
}

Recorder::Converter& CustomConverter() {
    static Recorder::Converter converter;
    return converter;
}

}  // namespace

// One conversion: its cancel flag, and whether its pool job has ended.
struct Recorder::Job {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
};

void Recorder::RecButton() {
    switch (state.Value()) {
        case State::Idle:
        case State::ShareReady:
            state.Set(State::Rec);
            break;
        case State::Rec:
            state.Set(State::Convert);
            break;
        case State::Convert:
            break;
    }
}

void Recorder::Cancel() {
    if (state.Value() != State::ShareReady) state.Set(State::Idle);
}

void Recorder::Clear() {
    state.Set(State::Idle);
}

void Recorder::ResetRunState() {
    state.Clear();
    state.Set(State::Idle);
    CaptureState& c = C();
    c.isRecording.store(false);
    c.lengthReached.store(false);
    CustomConverter() = {};
}

std::filesystem::path Recorder::path() {
    std::filesystem::path mp3 = Save2Wav::FilePath();
    mp3.replace_extension(".mp3");
    return mp3;
}

void Recorder::SetConverter(Converter converter) {
    CustomConverter() = std::move(converter);
}

void Recorder::Capture(const float* buffer, int frames, int channels) noexcept {
    auto& c = C();
    c.inCapture.fetch_add(1);
    if (c.isRecording.load() && frames > 0 && channels > 0) {
        int expected = 0;
        const bool first = c.channels.compare_exchange_strong(expected, channels);
        if (channels > 2 || (!first && expected != channels)) {
            c.badFormat.store(true);
        } else {
            const auto n = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
            Save2Wav::ConvertAndWrite(std::span<const float>(buffer, n));
            // The length counts time, whatever the channel count.
            const std::int64_t total =
                c.samples.fetch_add(static_cast<std::int64_t>(n)) + static_cast<std::int64_t>(n);
            const double seconds = static_cast<double>(total) /
                                   (c.valuesPerSecond * static_cast<double>(channels) / 2.0);
            if (seconds >= c.recordLength) {
                c.isRecording.store(false);
                c.lengthReached.store(true);
            }
        }
    }
    c.inCapture.fetch_sub(1);
}

Recorder::~Recorder() {
    Release();
}

void Recorder::OnCreate() {
    Save2Wav::SetFileName("recordings/" + fileName);
}

void Recorder::OnFirstActive() {
    _mixer = mixer ? mixer : &platform::AudioMixer::Main();
    _sampleRate = _mixer->OutputSampleRate();
    _tap = _mixer->AddTap(
        [](const float* buffer, int frames, int channels) { Capture(buffer, frames, channels); });
    _subscriptions.Add(state.Subscribe([this](State s) { Enter(s); }));
}

void Recorder::OnFrame() {
    if (C().lengthReached.exchange(false) && state.Value() == State::Rec) state.Set(State::Convert);
}

void Recorder::OnDestroy() {
    Release();
}

void Recorder::Release() {
    _subscriptions.DisposeAll();
    C().isRecording.store(false);
    CancelConversion();
    if (_tap >= 0 && _mixer) _mixer->RemoveTap(_tap);
    _tap = -1;
    if (_capturing) Save2Wav::Reset();
    _capturing = false;
}

void Recorder::Enter(State s) {
    // The interface is silent while recording, at the level it had before
    // once the take ends.
    if (s == State::Rec) {
        if (!_silenced && !_mixer->GetFloat("Ui", &_normalUi)) _normalUi = 0.0f;
        _silenced = true;
        _mixer->SetFloat("Ui", platform::AudioMixer::SILENT_DB);
    } else if (_silenced) {
        _silenced = false;
        _mixer->SetFloat("Ui", _normalUi);
    }
    switch (s) {
        case State::Rec:
            StartRecording();
            break;
        case State::Convert:
            Compress();
            break;
        case State::Idle:
            C().isRecording.store(false);
            CancelConversion();
            // A capture left unfinished is no recording: its file goes.
            if (_capturing) Save2Wav::Reset();
            _capturing = false;
            break;
        case State::ShareReady:
            break;
    }
}

void Recorder::CancelConversion() {
    _conversion.Dispose();
    if (_job) _job->cancel.store(true);
}

void Recorder::StartRecording() {
    CaptureState& c = C();
    c.isRecording.store(false);
    // A conversion cancelled a moment ago may still hold the files; it stops
    // at its next portion.
    CancelConversion();
    if (_job) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!_job->done.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!_job->done.load()) {
            Fail("the last conversion does not end; no new recording");
            return;
        }
        _job.reset();
    }
    // The last take's MP3 goes with its WAV: a failed new take must not
    // leave the old one looking like it.
    std::error_code ec;
    std::filesystem::remove(path(), ec);
    const std::string fault = Save2Wav::CreateFile();
    if (!fault.empty()) {
        Fail(fault);
        return;
    }
    _capturing = true;
    // A capture of the last take that is still inside its buffer finishes
    // before the new take's settings are written.
    while (c.inCapture.load() != 0) std::this_thread::yield();
    c.samples.store(0);
    c.channels.store(0);
    c.badFormat.store(false);
    c.lengthReached.store(false);
    c.valuesPerSecond = 2.0 * _sampleRate;
    c.recordLength = recordLength;
    c.isRecording.store(true);
}

void Recorder::Compress() {
    C().isRecording.store(false);
    C().lengthReached.store(false);
    if (!_capturing) {
        Fail("no recording to convert");
        return;
    }
    _capturing = false;
    auto job = std::make_shared<Job>();
    _job = job;
    const std::filesystem::path wav = Save2Wav::FilePath();
    const std::filesystem::path mp3 = path();
    Converter convert = CustomConverter();
    if (!convert) {
        convert = [](const std::filesystem::path& from, const std::filesystem::path& to, int preset,
                     const std::atomic<bool>* cancel) {
            return Wav2Mp3::Convert(from, to, preset, cancel);
        };
    }
    const int rate = _sampleRate;
    auto work = platform::Streams::Start([job, wav, mp3, rate, convert] {
                    struct Done {
                        Job& job;
                        ~Done() { job.done.store(true); }
                    } done{*job};
                    CaptureState& c = C();
                    // A buffer that was let in before the switch went off is
                    // counted before the header states the length.
                    while (c.inCapture.load() != 0) std::this_thread::yield();
                    const std::int64_t values = c.samples.load();
                    const int channels = c.channels.load() == 1 ? 1 : 2;
                    std::string fault =
                        Save2Wav::WriteHeader(rate, channels, static_cast<int>(values / channels));
                    if (fault.empty() && c.badFormat.load())
                        fault = wav.string() + ": the output's channel count cannot be recorded";
                    if (fault.empty()) fault = convert(wav, mp3, Wav2Mp3::PRESET_320, &job->cancel);
                    if (!fault.empty()) throw std::runtime_error(fault);
                }).SubscribeOnPool();
    _conversion = work.Timeout(convertTimeLimit, true)
                      .ObserveOnMain()
                      .Subscribe(
                          [this, job] {
                              if (_job == job && state.Value() == State::Convert)
                                  state.Set(State::ShareReady);
                          },
                          [this, job](std::exception_ptr error) {
                              job->cancel.store(true);
                              if (_job != job || state.Value() != State::Convert) return;
                              std::string fault = "the conversion took too long";
                              try {
                                  std::rethrow_exception(error);
                              } catch (const platform::TimeoutError&) {
                              } catch (const std::exception& e) {
                                  fault = e.what();
                              }
                              Fail(fault);
                          });
}

void Recorder::Fail(const std::string& fault) {
    platform::Log::Error("recording: " + fault);
    ui::Toast::Show(localization::LanguageController::GetString(
        localization::LanguageController::conversion_error));
    state.Set(State::Idle);
}

}  // namespace recording
