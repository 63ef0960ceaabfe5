/*
 * Turns an asset name into a file under the root folder and reads it whole. A load checks the
 * name, copies the current root, resolves the name to a path and hands that to FileReader; a
 * failure at one of these steps is logged and gives nullopt. Find does the same check and lookup
 * without reading, and DataFile calls it first so that a missing file is reported in the caller's
 * words. The root override is guarded by a mutex that is released before the file system is
 * touched.
 */
#include "platform/app/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/app/FileReader.h"
#include "platform/app/Log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::mutex g_rootMutex;
fs::path g_root;  // the override; empty for the default

// Worked out on the first call and kept for the run, so an asset folder created later is not
// noticed. The language makes this static's initialisation thread-safe, without g_rootMutex.
fs::path DefaultRoot() {
    static const fs::path root = [] {
        std::error_code ec;
#ifdef __EMSCRIPTEN__
        // A page has its assets packed in at /assets.
        if (fs::is_directory("/assets", ec)) return fs::path("/assets");
#endif
        // On Linux this link names the running binary, so the search does not depend on the
        // working directory. Where it cannot be read, the candidates are skipped.
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            fs::path dir = exe.parent_path();
            for (const fs::path& candidate : {dir / "assets", dir / ".." / "assets",
                                              dir / ".." / "share" / "fretline" / "assets"}) {
                if (fs::is_directory(candidate, ec)) return candidate.lexically_normal();
            }
        }
#ifdef FRETLINE_ASSETS_DIR
        return fs::path(FRETLINE_ASSETS_DIR);
#else
        // A relative path: this last resort does depend on the working directory.
        return fs::path("assets");
#endif
    }();
    return root;
}

// Why `name` is not an asset name, or nullptr when it is one.
const char* NameFault(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.find('\0') != std::string_view::npos) return "the name contains a NUL byte";
    if (name.front() == '/') return "the name is an absolute path";
    std::string_view rest = name;
    while (true) {
        std::size_t slash = rest.find('/');
        // Whole parts are compared: "a/../b" is refused, "a..b/c" is not. Without a slash, substr
        // takes all that remains, so the last part is checked too.
        if (rest.substr(0, slash) == "..") return "the name leads out of the asset folder";
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    return nullptr;
}

// The error_code overload makes a missing or unreachable path count as no file instead of
// throwing.
bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The file for a valid `name` under `root`, if there is one.
std::optional<fs::path> Resolve(const fs::path& root, std::string_view name) {
    fs::path exact = root / fs::path(std::string(name));
    if (IsRegularFile(exact)) return exact;

    std::size_t slash = name.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? "" : name.substr(0, slash);
    std::string_view stem = slash == std::string_view::npos ? name : name.substr(slash + 1);
    // A name ending in "/" has no last part to match.
    if (stem.empty()) return std::nullopt;

    fs::path dir = root / fs::path(std::string(folder));
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::optional<std::string> best;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string file = it->path().filename().string();
        std::size_t dot = file.rfind('.');
        // Only the last extension is cut: "song.v2.ogg" answers to "song.v2", not to "song". A
        // file without a dot could only match as the exact path above.
        if (dot == std::string::npos || std::string_view(file).substr(0, dot) != stem) continue;
        if (!IsRegularFile(it->path())) continue;
        // Directory order is unspecified, so the whole folder is scanned and the smallest name
        // kept; stopping at the first match could pick different files on different machines.
        if (!best || file < *best) best = std::move(file);
    }
    if (!best) return std::nullopt;
    return dir / *best;
}

// The contents of asset `name`, or nullopt after logging why not.
template <class Buffer>
std::optional<Buffer> Load(std::string_view name) {
    if (const char* fault = NameFault(name)) {
        std::string shown(name);
        std::replace(shown.begin(), shown.end(), '\0', '?');
        Log::ErrorOnce("asset '" + shown + "' refused: " + fault);
        return std::nullopt;
    }
    // One copy serves both the lookup and the message, so they agree even if another thread calls
    // SetRoot meanwhile.
    fs::path root = Resources::Root();
    std::optional<fs::path> path = Resolve(root, name);
    if (!path) {
        Log::ErrorOnce("asset '" + std::string(name) + "' not found under '" + root.string() + "'");
        return std::nullopt;
    }
    Buffer contents;
    if (const std::string fault = FileReader::Read(*path, contents); !fault.empty()) {
        Log::ErrorOnce("asset '" + std::string(name) + "' cannot be read from '" + path->string() +
                       "': " + fault);
        return std::nullopt;
    }
    return contents;
}

}  // namespace

std::optional<std::string> Resources::Text(std::string_view name) {
    return Load<std::string>(name);
}

std::optional<std::vector<std::uint8_t>> Resources::Bytes(std::string_view name) {
    return Load<std::vector<std::uint8_t>>(name);
}

std::optional<Resources::FileText> Resources::DataFile(std::string_view name, std::string_view what,
                                                       std::string_view consequence) {
    // A refused name comes back empty from Find as well, and so is also reported as not under the
    // root. This message is logged on every call, unlike those of Load.
    std::optional<fs::path> file = Find(name);
    if (!file) {
        Log::Error(std::string(what) + ": \"" + std::string(name) + "\" is not under " +
                   Root().string() + "; " + std::string(consequence));
        return std::nullopt;
    }
    std::optional<std::string> text = Text(name);
    if (!text) return std::nullopt;
    return FileText{std::move(*file), std::move(*text)};
}

std::optional<fs::path> Resources::Find(std::string_view name) {
    if (NameFault(name) != nullptr) return std::nullopt;
    return Resolve(Root(), name);
}

void Resources::SetRoot(fs::path dir) {
    std::lock_guard lock(g_rootMutex);
    g_root = std::move(dir);
}

// Returned by value, since a reference to g_root would be read after the lock is released.
fs::path Resources::Root() {
    {
        std::lock_guard lock(g_rootMutex);
        if (!g_root.empty()) return g_root;
    }
    return DefaultRoot();
}

}  // namespace platform
