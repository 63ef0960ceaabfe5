/*
 * Writes a stream error to stderr, rethrowing it to get at its message.
 */
#include "platform/rx/Observer.h"

#include <cstdio>
#include <exception>
#include <string>

namespace platform::detail {

void ReportUnhandledError(std::exception_ptr error) {
    std::string what = "unknown exception";
    try {
        if (error) std::rethrow_exception(error);
        // Reached only when the pointer is null, since a rethrow leaves the block.
        what = "empty error";
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "error: unhandled stream error: %s\n", what.c_str());
}

}  // namespace platform::detail
