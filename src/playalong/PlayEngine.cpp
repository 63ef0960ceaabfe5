/*
 * Keeps the strip of note dots, the lit strings and the song's clock in step. Load turns note-on
 * events into pooled dots placed along the strip, and OnFrame then reads or advances the player's
 * sample clock, moves the strip by its pivot and lets StringBehaviour mark dots and light the next
 * chord. Init is the common way back to the start, and loading a song runs inside it. `dots` must
 * stay in ascending order of `timeline`, because the searches for visible, passed and upcoming
 * dots are binary.
 */
#include "playalong/PlayEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "audio/MIDIPlayer.h"
#include "game/String.h"
#include "game/StringExtensions.h"
#include "game/Strings.h"
#include "hub/GameState.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioMixer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "playalong/Dot.h"
#include "ui/FX.h"
#include "ui/PlayUI.h"

namespace playalong {

namespace {

// The song's own tempo moved by the offset, a fraction of it: the product in
// single precision, truncated toward zero, so offsets never pile up.
int TempoFor(int base, float offset) {
    // For a base of 90, an offset of 0.25 gives 22.5, cut to 22, so 112; an offset of -0.25 gives
    // 68.
    return base + static_cast<int>(static_cast<float>(base) * offset);
}

// The Song mode plays over a clip recorded at the song's own tempo: there
// the offset of the Melody mode's tempo slider does not apply.
bool OwnTempoOnly() {
    return Guitar::GameState::mode.Value() == Guitar::GameState::Mode::Song2;
}

float OffsetInForce(float requested) {
    return OwnTempoOnly() ? 0.0f : requested;
}

}  // namespace

// Takes over the configuration only; clock rate, glide and subscriptions start afresh. The copied
// pool points at the same dots as the original's.
PlayEngine::PlayEngine(const PlayEngine& other)
    : Component(other),
      Play(),
      sample2pixel(other.sample2pixel),
      trackRect(other.trackRect),
      dotPlaySprite(other.dotPlaySprite),
      dotDefaultSprite(other.dotDefaultSprite),
      pool(other.pool),
      clearRecording(other.clearRecording),
      outputMixer(other.outputMixer) {}

PlayEngine::~PlayEngine() = default;

void PlayEngine::ResetRunState() {
    instance = nullptr;
    initHandler = nullptr;
    dots.clear();
    onDotPlayed = {};
    _unplayed = 0;
    _offset = 0.0f;
}

Midi::MIDIPlayer* PlayEngine::midiPlayer() {
    return Midi::MIDIPlayer::instance;
}

const std::vector<GStrings::String*>& PlayEngine::strings() {
    return Guitar::Strings::strings();
}

const char* PlayEngine::NoteName(std::uint8_t note, bool russian) {
    static constexpr const char* ENGLISH[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                "F#", "G",  "G#", "A",  "A#", "B"};
    static constexpr const char* RUSSIAN[12] = {"До",  "До#",  "Ре",    "Ре#", "Ми",  "Фа",
                                                "Фа#", "Соль", "Соль#", "Ля",  "Ля#", "Си"};
    // The octave is dropped: note 69 gives index 9, "A", and note 60 gives index 0, "C".
    const std::size_t index = static_cast<std::size_t>(note) % 12;
    return russian ? RUSSIAN[index] : ENGLISH[index];
}

std::shared_ptr<platform::Sprite> PlayEngine::playedDot() {
    return instance ? instance->dotPlaySprite : nullptr;
}

std::shared_ptr<platform::Sprite> PlayEngine::defaultDot() {
    return instance ? instance->dotDefaultSprite : nullptr;
}

double PlayEngine::cp() {
    Midi::MIDIPlayer* player = midiPlayer();
    if (!player) return 0.0;
    const std::uint32_t total = player->totalTime();
    // A song without length counts as being at its start, which also avoids dividing by zero.
    if (total == 0) return 0.0;
    return static_cast<double>(player->sample.load()) / static_cast<double>(total);
}

void PlayEngine::OnCreate() {
    instance = this;
    initHandler = [](const std::function<void()>& action) { Init(action); };
}

void PlayEngine::OnDestroy() {
    // If another engine has become `instance` since, the shared dots and handler are its own and
    // must stay.
    if (instance != this) return;
    instance = nullptr;
    initHandler = nullptr;
    // The dots are this scene's views.
    dots.clear();
    _unplayed = 0;
}

void PlayEngine::OnFirstActive() {
    platform::AudioMixer& mixer = outputMixer ? *outputMixer : platform::AudioMixer::Main();
    // Seconds per output sample. OnFrame divides frame time by it to get samples: at 48000 Hz, a
    // frame of 0.02 s is 960 samples.
    _sTime = 1.0 / static_cast<double>(mixer.OutputSampleRate());
}

void PlayEngine::OnActivate() {
    Init();
    // The strings move on every change of instrument (the bass shows four,
    // further apart), and nothing else brings the dots along when the loaded
    // song stays: each layout pass ends with the dots on their strings. The
    // current instrument arrives at once, for the pass of the activation.
    _active.Add(Guitar::GameState::guitar.Subscribe(
        [](Guitar::GameState::Guitar) { Guitar::Strings::Layout(AlignDotsByString); }));
    _active.Add(
        Guitar::GameState::loaded.Subscribe([this](Midi::MIDIPlayer* p) { OnMidiLoaded(p); }));
    _active.Add(ui::PlayUI::reset.Subscribe([] { Init(); }));
    _active.Add(ui::FX::tempo.Subscribe([this](float t) { OnTempo(t); }));
}

void PlayEngine::OnDeactivate() {
    // The subscriptions go first, so that no load, reset or tempo change reaches the engine while
    // it is being stopped.
    _active.DisposeAll();
    state.Set(State::Idle);
    if (Midi::MIDIPlayer* player = midiPlayer()) {
        player->play.store(false);
        player->FadeAll();
    }
    if (clearRecording) clearRecording();
}

// Rewinds in a fixed order: state and clock first, then the strip and the current dots, then
// `action`, and the lights last. `action` therefore finds an idle engine at sample 0 and may
// replace the dots; InitLit lights the first chord of whatever dots it leaves.
void PlayEngine::Init(const std::function<void()>& action) {
    if (!instance) return;
    state.Set(State::Idle);
    if (Midi::MIDIPlayer* player = midiPlayer()) player->sample.store(0);
    instance->_gliding = false;
    instance->SetPivot(0.0);
    for (Dot* dot : dots) dot->Reset();
    // Every dot is unplayed again, so the search for unplayed dots must restart at the front, or
    // it would skip the ones it had passed.
    _unplayed = 0;
    if (action) action();
    InitLit();
}

void PlayEngine::OnMidiLoaded(Midi::MIDIPlayer* player) {
    Init([this, player] {
        if (player) {
            Load(*player);
        } else {
            // Nothing loaded yet: no dots.
            dots.clear();
            for (Dot* dot : pool) dot->gameObject().SetActive(false);
        }
    });
}

void PlayEngine::Load(Midi::MIDIPlayer& player) {
    const int base = player.bpm();
    _offset = OffsetInForce(ui::FX::tempo.Value());
    // Set before the total and the note times are read, since both are counted in samples and
    // change with the tempo.
    if (base > 0) player.SetBpm(TempoFor(base, _offset));
    dots.clear();
    dots.reserve(pool.size());
    // No frame can reach more dots than the pool holds, so StringBehaviour fills this list without
    // allocating.
    _reached.reserve(pool.size());
    const std::uint32_t total = player.totalTime();
    if (trackRect) {
        // Strip width and dot positions share one scale, and the song runs leftward from the right
        // edge. With sample2pixel 0.01 and a total of 480000, the strip is 4800 wide, and a note
        // at sample 120000 sits at x -1200 with timeline 0.25.
        trackRect->SetSizeWithCurrentAnchors(0, sample2pixel * static_cast<float>(total));
    }
    for (Dot* dot : pool) dot->gameObject().SetActive(false);

    const std::shared_ptr<const Midi::MIDIPlayer::NoteOnArray> noteOn = player.NoteOn();
    // Events beyond the pool's size get no dot, and pool dots beyond the song's events stay
    // switched off.
    const std::size_t count = std::min(noteOn->size(), pool.size());
    const bool russian =
        platform::Application::SystemLanguage() == platform::Application::Language::Russian;
    for (std::size_t i = 0; i < count; ++i) {
        const platform::SongEvent& e = (*noteOn)[i];
        Dot* dot = pool[i];
        dot->note = e.note;
        dot->string = GStrings::StringExtensions::Get(strings(), e.note);
        if (platform::RectTransform* rt = platform::RectTransform::Of(dot->transform())) {
            rt->SetAnchoredPosition({-static_cast<float>(e.time) * sample2pixel, 0.0f});
        }
        dot->timeline = total ? static_cast<double>(e.time) / static_cast<double>(total) : 0.0;
        dot->SetName(NoteName(e.note, russian));
        // Also activates it; a dot the previous song did not use starts
        // fresh too.
        dot->Reset();
        dots.push_back(dot);
    }
    AlignDotsByString();
    // The remembered edges belong to the previous song's dots, so every dot is set here, not just
    // those between old and new edges.
    ShowDotsOnScreen(true);
    InitLit();
}

void PlayEngine::OnTempo(float tempo) {
    Midi::MIDIPlayer* player = midiPlayer();
    if (!player || player->bpm() <= 0) return;
    const float offset = OffsetInForce(tempo);
    // At its own tempo already, the song in the Song mode stays where it is.
    if (OwnTempoOnly() && offset == _offset) return;
    const bool wasPlaying = player->play.load();
    const double old = cp();
    // Playback pauses while tempo and clock are changed, and resumes at the end only if it was
    // running.
    player->play.store(false);

    const std::uint32_t clock = player->sample.load();
    // Sample times change with the tempo but an event's index does not, so the note under the
    // clock is remembered by index. With no note there, the index stays 0.
    std::size_t index = 0;
    {
        const std::shared_ptr<const Midi::MIDIPlayer::NoteOnArray> before = player->NoteOn();
        for (std::size_t i = 0; i < before->size(); ++i) {
            if ((*before)[i].time == clock) {
                index = i;
                break;
            }
        }
    }
    player->SetBpm(TempoFor(player->bpm(), offset));
    _offset = offset;

    // The Song mode's clock is also the backing clip's: it keeps its
    // fraction of the song even when stopped.
    if (state.Value() != State::Idle || OwnTempoOnly()) {
        // A fraction survives the change of length: at 0.25 of 480000 samples, the clock moves
        // from 120000 to 150000 when the total becomes 600000.
        player->sample.store(
            static_cast<std::uint32_t>(old * static_cast<double>(player->totalTime())));
    } else {
        // Waiting on a note stays on it; a position on no note moves to the
        // first one.
        const std::shared_ptr<const Midi::MIDIPlayer::NoteOnArray> after = player->NoteOn();
        if (index < after->size()) player->sample.store((*after)[index].time);
    }
    // The clock has jumped, so the next frame of Play must snap to it instead of gliding from the
    // old place.
    _gliding = false;

    const double now = cp();
    for (Dot* dot : dots) {
        if (!dot->image) continue;
        // Only the look is refreshed here; `played` is left as it was.
        const bool reached = dot->timeline - Tolerance < now;
        dot->image->sprite = reached ? playedDot() : defaultDot();
        dot->ShowName(!reached);
    }
    if (wasPlaying) player->play.store(true);
}

void PlayEngine::OnFrame() {
    if (state.Value() == State::Idle) {
        _gliding = false;
        // The clock stands still, but the strip or the screen may have changed size, so the
        // visible range is worked out again.
        ShowDotsOnScreen();
        return;
    }
    Midi::MIDIPlayer* player = midiPlayer();
    if (!player) return;
    const std::uint32_t total = player->totalTime();

    if (state.Value() == State::Run2NN) {
        const double ahead = static_cast<double>(platform::Time::deltaTime) / _sTime +
                             static_cast<double>(player->sample.load());
        // Capped before the cast, because converting a double too large for the integer type is
        // undefined.
        const auto next = static_cast<std::uint32_t>(
            std::min(ahead, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
        player->sample.store(std::min(next, to));
        // Reaching `to` ends the run and the song waits there. When `to` is the song's end the
        // state is left alone, and the end-of-song branch below takes over.
        if (player->sample.load() == to && to != total) {
            state.Set(State::Idle);
            player->sample.store(to);
        }
    }

    // A total of 0 also ends here, so GlidePosition never divides by zero. `re` is published from
    // inside Init, when the state is already Idle and the clock is back at 0.
    if (player->sample.load() >= total) {
        player->play.store(false);
        Init([] { re.Publish(); });
        return;
    }

    if (state.Value() == State::Play) {
        SetPivot(GlidePosition(*player, total));
    } else {
        _gliding = false;
        SetPivot(cp());
    }
    // Dots are judged by the clock itself, even in Play, where the strip is drawn at the glided
    // position.
    StringBehaviour(cp());
}

// Gives the drawn position as a fraction of the song. The first call after a break snaps to the
// clock; later ones advance by frame time, the clock and the callback count. The result is held at
// 1.0 so the strip cannot pass its end. `total` must not be 0.
double PlayEngine::GlidePosition(Midi::MIDIPlayer& player, std::uint32_t total) {
    const std::uint32_t clock = player.sample.load();
    if (!_gliding) {
        _glide.Snap(clock, player.CallbacksBegun());
        _gliding = true;
    }
    const double drawn =
        _glide.Advance(clock, player.CallbacksBegun(),
                       static_cast<double>(platform::Time::deltaTime), 1.0 / _sTime);
    return std::min(drawn / static_cast<double>(total), 1.0);
}

void PlayEngine::SetPivot(double position) {
    // The pivot is the strip's point at `position`, measured from the left: 0 gives the right
    // edge, 0.25 gives 0.75, and 1 gives the left edge.
    if (trackRect) trackRect->SetPivot({static_cast<float>(1.0 - position), 0.5f});
    ShowDotsOnScreen();
}

// Finds the range of dots from `first` up to, but not including, `last` whose pictures can touch
// the screen, and switches pictures to match. Without a strip, its screen position or any dots,
// the range stays the whole list.
void PlayEngine::ShowDotsOnScreen(bool everyDot) {
    std::size_t first = 0;
    std::size_t last = dots.size();
    const platform::Rect strip = trackRect ? trackRect->GetRect() : platform::Rect{};
    // The screen x of the strip's right edge (timeline 0) and left edge
    // (timeline 1): a dot's x lies between them in proportion to its
    // timeline.
    const std::optional<platform::Vec2> start =
        trackRect ? trackRect->LocalToScreen({strip.x + strip.width, 0.0f}) : std::nullopt;
    const std::optional<platform::Vec2> end =
        trackRect ? trackRect->LocalToScreen({strip.x, 0.0f}) : std::nullopt;
    if (start && end && !dots.empty()) {
        const double x0 = start->x;
        const double span = static_cast<double>(end->x) - x0;
        // A whole picture's width and a pixel besides, either side: a
        // picture partly on the screen is always on.
        const double pixelsPerUnit = strip.width > 0.0f
                                         ? std::abs(span) / static_cast<double>(strip.width)
                                         : static_cast<double>(platform::Canvas::ScaleFactor());
        const Dot* front = dots.front();
        // The front dot's picture is measured on behalf of all the dots.
        const double picture = front->image ? front->image->rectTransform().GetRect().width : 0.0f;
        const double margin = picture * pixelsPerUnit + 1.0;
        const double low = -margin;
        const double high = static_cast<double>(platform::Canvas::ScreenWidth()) + margin;
        const auto timelineBelow = [&dots = dots](double t) {
            return static_cast<std::size_t>(
                std::lower_bound(dots.begin(), dots.end(), t,
                                 [](const Dot* d, double v) { return d->timeline < v; }) -
                dots.begin());
        };
        const auto timelineUpTo = [&dots = dots](double t) {
            return static_cast<std::size_t>(
                std::upper_bound(dots.begin(), dots.end(), t,
                                 [](double v, const Dot* d) { return v < d->timeline; }) -
                dots.begin());
        };
        if (span != 0.0) {
            // x = x0 + timeline × span, within [low, high].
            const double t0 = (low - x0) / span;
            // The span is negative when timeline 1 lies to the left, so the two limits are sorted
            // before use. With x0 1000, span -4800, a screen 800 wide and a margin of 21, t0 is
            // about 0.213 and t1 about 0.037, and dots between those timelines are on.
            const double t1 = (high - x0) / span;
            first = timelineBelow(std::min(t0, t1));
            last = std::max(first, timelineUpTo(std::max(t0, t1)));
        } else if (x0 < low || x0 > high) {
            last = 0;
        }
    }
    const auto show = [first, last](std::size_t begin, std::size_t stop) {
        for (std::size_t i = begin; i < stop && i < dots.size(); ++i)
            dots[i]->SetOnScreen(i >= first && i < last);
    };
    if (everyDot) {
        show(0, dots.size());
    } else {
        // Only the dots between the old and the new edges change.
        show(std::min(_shownFrom, first), std::max(_shownFrom, first));
        // If the range moves from 10–30 to 12–33, upper ends excluded, the two calls visit dots 10
        // and 11, which go off, and 30 to 32, which come on.
        show(std::min(_shownTo, last), std::max(_shownTo, last));
    }
    _shownFrom = first;
    _shownTo = last;
}

// In Play, marks the dots the clock has reached and reports them. In any state, it then lights the
// chord that follows the last played dot; if no played dot has been passed, the lights stay as
// they are.
void PlayEngine::StringBehaviour(double position) {
    if (state.Value() == State::Play) {
        _reached.clear();
        for (std::size_t i = FirstUnplayed(); i < dots.size() && dots[i]->timeline <= position;
             ++i) {
            if (dots[i]->played) continue;
            dots[i]->played = true;
            _reached.push_back(dots[i]);
        }
        if (onDotPlayed) {
            // Reported only after all are marked, so a handler called for one note of a chord
            // finds the others already played.
            for (Dot* dot : _reached) onDotPlayed(*dot);
        }
    }

    // The last played dot behind the now point; the chord after it is next.
    const double passed = position - Tolerance;
    // Dots at or after `passed` do not count as behind, so a chord right at the now point stays
    // lit. With timelines 0.1, 0.1, 0.2, the first two played and the clock between, the walk back
    // starts at the second dot and lights the one at 0.2.
    auto end = std::lower_bound(dots.begin(), dots.end(), passed,
                                [](const Dot* d, double t) { return d->timeline < t; });
    std::size_t i = static_cast<std::size_t>(end - dots.begin());
    while (i > 0) {
        const Dot* dot = dots[i - 1];
        if (!dot->played) {
            --i;
            continue;
        }
        const std::size_t target = FirstAfter(dot->timeline);
        // With chords at 0.1 and 0.2 both played and passed, nothing follows 0.2; the walk goes on
        // to 0.1, whose next chord is 0.2, so the last chord stays lit.
        if (target < dots.size()) {
            Guitar::Strings::Unlit();
            LightChord(target);
            return;
        }
        // In the last chord: an earlier played dot leads to it.
        i = static_cast<std::size_t>(
            std::lower_bound(dots.begin(), dots.end(), dot->timeline,
                             [](const Dot* d, double t) { return d->timeline < t; }) -
            dots.begin());
    }
}

// The index only moves forward, which spares each frame a scan of the whole song. Whatever clears
// `played` must also set `_unplayed` back, as Init does.
std::size_t PlayEngine::FirstUnplayed() {
    while (_unplayed < dots.size() && dots[_unplayed]->played) ++_unplayed;
    return _unplayed;
}

// Skips the whole chord at `timeline`: for dots at 0.1, 0.1 and 0.2, asking for 0.1 gives index 2.
// The result is dots.size() when nothing follows.
std::size_t PlayEngine::FirstAfter(double timeline) {
    return static_cast<std::size_t>(
        std::upper_bound(dots.begin(), dots.end(), timeline,
                         [](double t, const Dot* d) { return t < d->timeline; }) -
        dots.begin());
}

// `first` must be a valid index. Exact comparison works because notes of one chord have the same
// event time divided by the same total.
void PlayEngine::LightChord(std::size_t first) {
    const double timeline = dots[first]->timeline;
    for (std::size_t i = first; i < dots.size() && dots[i]->timeline == timeline; ++i) {
        StringsBacklit(*dots[i]);
    }
}

void PlayEngine::AlignDotsByString() {
    for (Dot* dot : dots) {
        if (!dot->string) continue;
        const platform::Vec3 at = dot->transform().Position();
        // Only the height follows the string; x is kept, as it carries the note's time.
        dot->transform().SetPosition({at.x, dot->string->transform().Position().y, 0.0f});
    }
}

void PlayEngine::InitLit() {
    // The old lights go out even when there are no dots to light.
    Guitar::Strings::Unlit();
    if (!dots.empty()) LightChord(0);
}

void PlayEngine::StringsBacklit(const Dot& dot) {
    if (dot.string) dot.string->Backlit();
}

void PlayEngine::PlayString(std::uint8_t note) {
    GStrings::String* view = GStrings::StringExtensions::Get(strings(), note);
    // A note for which no string is found is dropped without a sound or a shake.
    if (!view) return;
    view->Play(note);
    view->Shake();
}

void PlayEngine::PlayStrings(std::span<const std::uint8_t> notes) {
    for (const std::uint8_t note : notes) PlayString(note);
}

}  // namespace playalong
