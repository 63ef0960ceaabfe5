// A full disk for file writers, for as long as the object lives: the
// process may not make any file longer than `bytes`, so a write past that
// fails (EFBIG) as it would on a disk without space. SIGXFSZ, which such a
// write raises, is ignored meanwhile. Works the same for root.
// main thread (one test at a time; it holds for every thread of the process)
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace testutil {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        _signal = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &_before);
        rlimit limit = _before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_before);
        ::signal(SIGXFSZ, _signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit _before{};
    void (*_signal)(int) = nullptr;
};

}  // namespace testutil
