/*
 * Passes requests to functions that the page sets on Module, turning their integer results into
 * bool.
 */
#ifdef __EMSCRIPTEN__
#include "platform/app/Browser.h"

#include <emscripten.h>

#include "platform/app/Log.h"

namespace platform::browser {

bool InPage() {
    return EM_ASM_INT({ return typeof Module.fretlineOpenUrl == 'function' ? 1 : 0; }) != 0;
}

bool OpenUrl(std::string_view url) {
    // UTF8ToString reads up to a NUL, which a string_view need not have; hence the copy.
    const std::string text(url);
    return EM_ASM_INT({ return Module.fretlineOpenUrl(UTF8ToString($0)); }, text.c_str()) != 0;
}

bool ShareFile(const std::filesystem::path& file, std::string_view mimeType,
               std::string_view text) {
    const std::string path = file.string(), mime(mimeType), message(text);
    const int shared = EM_ASM_INT(
        { return Module.fretlineShareFile(UTF8ToString($0), UTF8ToString($1), UTF8ToString($2)); },
        path.c_str(), mime.c_str(), message.c_str());
    if (shared == 0) Log::Error("cannot share '" + path + "': the file cannot be read");
    return shared != 0;
}

void PersistData() {
    // Runs on the browser's main thread; a caller on another thread does not wait. Without the
    // page's function nothing happens.
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module.fretlinePersist) Module.fretlinePersist();
    });
}

void LeavePage() {
    EM_ASM({
        if (Module.fretlineLeave) Module.fretlineLeave();
    });
}

}  // namespace platform::browser
#endif
