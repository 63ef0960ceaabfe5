// The hidden temporary file an output is written to before it is put in
// place: ".<name>.part-XXXXXX" beside the target, so renaming it onto the
// target is atomic and a failed write can be removed without touching a
// good file of that name.
// any thread but audio
#pragma once

#include <filesystem>
#include <string>

namespace platform {

struct PartFile {
    // Creates the file (readable and writable, with the mode a new file of
    // this process gets) and returns its descriptor, its path in
    // `temporary`; -1 with the system's reason in `reason` on failure.
    static int Create(const std::filesystem::path& target, std::filesystem::path& temporary,
                      std::string& reason);
};

}  // namespace platform
