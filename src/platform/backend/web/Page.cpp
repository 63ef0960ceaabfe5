/*
 * Lets the page query and steer the running game through exported C functions. The device pointer
 * and the frame totals are file-wide state: Attach sets the one, NoteFrame adds to the other, and
 * the exported functions read them when the page calls. Objects are looked up by path in the
 * current scene on each call, so no object pointer is kept between calls. The mix, tap and ring
 * queries answer zero or null while no device is attached.
 */
#include "platform/backend/web/Page.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/backend/web/WebAudioDevice.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace platform::web {

namespace {

WebAudioDevice* audioDevice = nullptr;

struct Frames {
    double count = 0.0;
    double total = 0.0;
    double longest = 0.0;
};
Frames frames;
// Kept apart from the count, which fretline_frames clears: the page is told of the first frame
// just once.
bool firstFrameTold = false;

GameObject* Find(const char* path) {
    if (path == nullptr) return nullptr;
    return SceneManager::Current().FindByPath(path);
}

}  // namespace

void Attach(WebAudioDevice* audio) {
    audioDevice = audio;
}

void NoteFrame(double ms) {
    frames.count += 1.0;
    frames.total += ms;
    frames.longest = std::max(frames.longest, ms);
    if (!firstFrameTold) {
        firstFrameTold = true;
        EM_ASM({
            if (Module.onFretlineFirstFrame) Module.onFretlineFirstFrame();
        });
    }
}

}  // namespace platform::web

using namespace platform;

extern "C" {

EMSCRIPTEN_KEEPALIVE int fretline_active(const char* path) {
    GameObject* object = web::Find(path);
    return object != nullptr && object->activeInHierarchy() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const double* fretline_rect(const char* path) {
    static double box[4];
    GameObject* object = web::Find(path);
    if (object == nullptr || !object->activeInHierarchy()) return nullptr;
    auto* rect = object->GetComponent<RectTransform>();
    if (rect == nullptr) return nullptr;
    const Rect r = rect->GetRect();
    // The result is the smallest upright box around the four screen corners, so a turned object
    // gets a box wider than its sides: corners (10,0), (20,10), (10,20) and (0,10) give 0, 0, 20,
    // 20.
    const auto corners =
        rect->QuadToScreen({Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y},
                            Vec2{r.x + r.width, r.y + r.height}, Vec2{r.x, r.y + r.height}});
    if (!corners) return nullptr;
    const auto& c = *corners;
    const auto [left, right] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
    const auto [top, bottom] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
    box[0] = left;
    box[1] = top;
    box[2] = right - left;
    box[3] = bottom - top;
    return box;
}

EMSCRIPTEN_KEEPALIVE const double* fretline_frames() {
    static double record[3];
    const web::Frames& f = web::frames;
    record[0] = f.count;
    // Costs of 4, 6 and 11 ms give 3, 7 and 11. With no frame since the last call the mean is 0
    // rather than a division by zero.
    record[1] = f.count > 0.0 ? f.total / f.count : 0.0;
    record[2] = f.longest;
    web::frames = {};
    return record;
}

EMSCRIPTEN_KEEPALIVE const double* fretline_mix() {
    static double record[2];
    record[0] = web::audioDevice ? static_cast<double>(web::audioDevice->MixFrames()) : 0.0;
    record[1] = web::audioDevice ? static_cast<double>(web::audioDevice->TakePeak()) : 0.0;
    return record;
}

EMSCRIPTEN_KEEPALIVE const double* fretline_tap_to_sound() {
    static double record[3];
    if (web::audioDevice == nullptr) return nullptr;
    const WebAudioDevice::TapToSound tap = web::audioDevice->LatestTapToSound();
    // The buffer size marks a missing measurement, since a stored one is at least 256, while a
    // delay of 0 frames could be real.
    if (tap.bufferFrames == 0) return nullptr;
    record[0] = tap.frames;
    record[1] = tap.bufferFrames;
    record[2] = web::audioDevice->SampleRate();
    return record;
}

EMSCRIPTEN_KEEPALIVE void* fretline_audio_ring() {
    return web::audioDevice ? web::audioDevice->SharedRing() : nullptr;
}

EMSCRIPTEN_KEEPALIVE int fretline_audio_ring_frames() {
    return static_cast<int>(WebAudioDevice::RING_FRAMES);
}

EMSCRIPTEN_KEEPALIVE int fretline_audio_start(int rate) {
    if (web::audioDevice == nullptr) return 0;
    // The rate goes in first because Start hands it to the mixer.
    web::audioDevice->SetSampleRate(rate);
    return web::audioDevice->Start() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void fretline_back() {
    EventSystem::BackKeyBetweenFrames(true);
    EventSystem::BackKeyBetweenFrames(false);
}

}  // extern "C"
