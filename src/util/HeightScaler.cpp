/*
 * Scales a rectangle once by canvas height; without a rectangle or a canvas it does nothing.
 */
#include "util/HeightScaler.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace util {

void HeightScaler::OnFirstActive() {
    if (!rect || !canvas) return;
    const float s = canvas->rectTransform().Size().y / REFERENCE_HEIGHT;
    rect->SetLocalScale({s, s, s});
}

}  // namespace util
