/*
 * Keeps one global onset, clamped to zero or more, which nested scopes set and put back.
 */
#include "platform/audio/InputOnset.h"

namespace platform {

namespace {
double g_seconds = 0.0;
}

double InputOnset::Seconds() {
    return g_seconds;
}

InputOnset::Scope::Scope(double seconds) : _previous(g_seconds) {
    g_seconds = seconds > 0.0 ? seconds : 0.0;
}

InputOnset::Scope::~Scope() {
    g_seconds = _previous;
}

}  // namespace platform
