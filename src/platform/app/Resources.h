// The game's assets by name: files under one root folder, read whole.
//
// A name is a path relative to the root with "/" between folders, with or
// without the file's extension. Lookup: a regular file at exactly that path
// wins; otherwise the regular files of the named folder whose name before
// the last dot equals the last part of the name ("Localization" finds
// "Localization.xml"); when several match, the one whose full file name
// sorts first byte by byte is taken ("a.ogg" before "a.wav").
//
// Names that are empty, absolute, or contain a ".." part or a NUL byte are
// refused. A failure of Text or Bytes (refused, missing, unreadable, not a
// regular file, larger than FileReader::DEFAULT_LIMIT) yields nullopt and a
// log line that names the asset and the fault, once per asset and fault:
// callers that retry every frame do not flood the log.
//
// The root: SetRoot(dir) if set, else the first folder that exists of
// <exe dir>/assets, <exe dir>/../assets, <exe dir>/../share/fretline/assets,
// and the source tree's assets/ folder known at build time.
//
// any thread (the root is guarded; files are read with no lock held)
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Resources {
  public:
    static std::optional<std::string> Text(std::string_view name);
    static std::optional<std::vector<std::uint8_t>> Bytes(std::string_view name);

    // The file `name` stands for, when it exists; nothing is logged.
    static std::optional<std::filesystem::path> Find(std::string_view name);

    // The text of a data file and the file it was read from, for readers
    // whose messages name the file and its lines. A missing asset is logged
    // as `what`: "<name>" is not under <root>; `consequence`; an unreadable
    // one as Text logs it.
    struct FileText {
        std::filesystem::path file;
        std::string text;
    };
    static std::optional<FileText> DataFile(std::string_view name, std::string_view what,
                                            std::string_view consequence);

    // An empty path goes back to the default root.
    static void SetRoot(std::filesystem::path dir);
    static std::filesystem::path Root();
};

}  // namespace platform
