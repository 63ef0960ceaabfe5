// fretline: the game in a window, or a scripted headless run of it.
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Resources.h"
#include "platform/backend/CommandLine.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/sdl/SdlApp.h"
#include "platform/scene/SceneManager.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
    using namespace platform;
#ifdef __EMSCRIPTEN__
    // WebAssembly's file system starts with a mask that leaves the files the
    // game makes readable by nobody; a process's usual one instead.
    ::umask(022);
#endif
    auto parsed = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.line) {
        std::fprintf(stderr, "fretline: %s\n%s", parsed.error.c_str(), CommandLine::USAGE);
        return 2;
    }
    const CommandLine& options = *parsed.line;
    if (options.help) {
        std::fputs(CommandLine::USAGE, stdout);
        std::printf("assets: %s\n", Resources::Root().c_str());
        return 0;
    }
    if (options.version) {
        std::puts("fretline " FRETLINE_VERSION);
        return 0;
    }
    scenes::RegisterAll();
    if (options.headless) return HeadlessRunner::Run(options, std::cerr);

    if (std::string error; !options.ApplyLanguage(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (!options.dataDir.empty()) Application::SetDataDirOverride(options.dataDir);
    Application::SetSongsDir(options.songsDir);
    return SdlApp::Run({}, [] { SceneManager::LoadNow(scenes::START); });
}
