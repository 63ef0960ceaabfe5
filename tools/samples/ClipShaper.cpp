/*
 * Edits a clip in place: trims the lead, cuts and fades the tail, then applies one gain. The order
 * matters. The length limit counts from the trimmed start, and the gain is worked out last, from
 * the audio that is really kept with its fades applied.
 */
#include "ClipShaper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Loudness.h"

namespace samples {

namespace {

// Raised-cosine gain for position t in [0, 1]: 0 at t = 0, 1 at t = 1.
float RiseGain(double t) {
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(t, 0.0, 1.0)));
}

}  // namespace

ShapeResult ClipShaper::Shape(StereoClip& clip) const {
    ShapeResult result;
    // Also catches an empty clip and a non-positive rate, so the steps below can divide by the
    // rate and count on at least one frame.
    if (clip.rate <= 0 || clip.frames() == 0 || Loudness::PeakDb(clip) <= Loudness::SILENCE_DB) {
        clip.samples.clear();
        result.silent = true;
        return result;
    }
    TrimLead(clip, result);
    CutTail(clip);
    Level(clip, result);
    result.seconds = clip.seconds();
    return result;
}

void ClipShaper::TrimLead(StereoClip& clip, ShapeResult& result) const {
    const std::int64_t onset = Loudness::OnsetFrame(clip, _settings.onsetDb);
    const auto preRoll =
        static_cast<std::int64_t>(std::llround(_settings.preRollSeconds * clip.rate));
    // With the onset at frame 500, 44100 Hz and a 2 ms pre-roll (88 frames), the cut is at frame
    // 412 and 824 samples go. An onset at frame 50 cuts nothing.
    const std::int64_t start = std::max<std::int64_t>(onset - preRoll, 0);
    clip.samples.erase(clip.samples.begin(), clip.samples.begin() + 2 * start);
    result.leadTrimmedSeconds = static_cast<double>(start) / clip.rate;

    // The fade covers just the frames before the onset, so the attack keeps its level. If the
    // onset is frame 0 the loop does not run and nothing is divided by zero.
    const std::int64_t fadeIn = std::min(onset - start, clip.frames());
    for (std::int64_t i = 0; i < fadeIn; ++i) {
        const float g = RiseGain(static_cast<double>(i) / static_cast<double>(fadeIn));
        clip.samples[static_cast<std::size_t>(2 * i)] *= g;
        clip.samples[static_cast<std::size_t>(2 * i + 1)] *= g;
    }
}

void ClipShaper::CutTail(StereoClip& clip) const {
    const std::int64_t frames = clip.frames();
    const auto block = std::max<std::int64_t>(std::llround(0.01 * clip.rate), 1);
    const double floorDb =
        Loudness::LoudestWindowDb(clip, _settings.windowSeconds) + _settings.tailDb;

    // The end of the last 10 ms block still above the floor.
    std::int64_t audibleEnd = 0;
    // Walks back from the last, possibly partial, block: 1000 frames in blocks of 441 are tested
    // from 882, 441 and 0. RmsDb clamps the end of the partial block.
    for (std::int64_t begin = ((frames - 1) / block) * block; begin >= 0; begin -= block) {
        if (Loudness::RmsDb(clip, begin, begin + block) >= floorDb) {
            audibleEnd = std::min(begin + block, frames);
            break;
        }
    }
    const auto fade = std::max<std::int64_t>(std::llround(_settings.fadeSeconds * clip.rate), 1);
    const auto maxFrames =
        static_cast<std::int64_t>(std::llround(_settings.maxSeconds * clip.rate));
    // The fade is placed after the audible part where there is room. When the length limit or the
    // clip's end comes first, it reaches back into audible sound.
    const std::int64_t end = std::min({audibleEnd + fade, maxFrames, frames});
    clip.samples.resize(static_cast<std::size_t>(2 * end));

    const std::int64_t fadeStart = std::max<std::int64_t>(end - fade, 0);
    // At least 1, so a one-frame clip does not divide by zero.
    const auto span = static_cast<double>(std::max<std::int64_t>(end - 1 - fadeStart, 1));
    for (std::int64_t i = fadeStart; i < end; ++i) {
        // Reaches exactly 0 on the last frame.
        const float g = RiseGain(static_cast<double>(end - 1 - i) / span);
        clip.samples[static_cast<std::size_t>(2 * i)] *= g;
        clip.samples[static_cast<std::size_t>(2 * i + 1)] *= g;
    }
}

void ClipShaper::Level(StereoClip& clip, ShapeResult& result) const {
    result.levelBeforeDb = Loudness::LoudestWindowDb(clip, _settings.windowSeconds);
    const double peakBefore = Loudness::PeakDb(clip);
    double gainDb = _settings.targetDb - result.levelBeforeDb;
    // A level of -30 dB and a peak of -5 dB ask for +10 dB, which would put the peak at +5. With a
    // ceiling of -1 the gain becomes +4 and the level ends at -26.
    if (peakBefore + gainDb > _settings.ceilingDb) {
        gainDb = _settings.ceilingDb - peakBefore;
        result.limitedByCeiling = true;
    }
    const auto gain = static_cast<float>(Loudness::FromDb(gainDb));
    for (float& s : clip.samples) s *= gain;
    result.gainDb = gainDb;
    result.levelDb = Loudness::LoudestWindowDb(clip, _settings.windowSeconds);
    result.peakDb = Loudness::PeakDb(clip);
}

}  // namespace samples
