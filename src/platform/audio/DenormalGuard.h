// While it lives, the calling thread's floating point unit flushes denormal
// results and inputs to zero (on x86 the FTZ and DAZ bits of MXCSR, on 64-bit
// ARM the FZ bit of FPCR); the previous mode comes back on destruction. Used
// around every render of the audio callback, where denormals in decaying
// filter tails would otherwise cost a hundred times the normal work.
// The thread that makes it.
#pragma once

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <xmmintrin.h>
#define FRETLINE_DENORMAL_X86 1
#endif

namespace platform {

class DenormalGuard {
  public:
    DenormalGuard() noexcept {
#if defined(FRETLINE_DENORMAL_X86)
        _saved = _mm_getcsr();
        _mm_setcsr(_saved | FTZ | DAZ);
#elif defined(__aarch64__)
        __asm__ volatile("mrs %0, fpcr" : "=r"(_saved));
        const unsigned long flushed = _saved | (1UL << 24);
        __asm__ volatile("msr fpcr, %0" : : "r"(flushed));
#endif
    }
    ~DenormalGuard() {
#if defined(FRETLINE_DENORMAL_X86)
        _mm_setcsr(_saved);
#elif defined(__aarch64__)
        __asm__ volatile("msr fpcr, %0" : : "r"(_saved));
#endif
    }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

  private:
#if defined(FRETLINE_DENORMAL_X86)
    static constexpr unsigned int FTZ = 0x8000;
    static constexpr unsigned int DAZ = 0x0040;
    unsigned int _saved = 0;
#elif defined(__aarch64__)
    unsigned long _saved = 0;
#endif
};

}  // namespace platform
