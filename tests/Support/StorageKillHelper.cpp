// The writer of the storage kill test: commits counter records in a loop, in the stored
// preferences (secured) and in a "ships" file, and reports each completed commit of both as
// one int on the pipe it was given. It runs until it is killed.
//   StorageKillHelper <data folder> <pipe fd>

#include "Engine/Core/Log.h"
#include "Engine/Platform/DataFolder.h"
#include "GameModules/Storage/DefaultJsonStorage.h"
#include "GameModules/Storage/FilePersistentStorage.h"
#include "GameModules/Storage/TypedJsonStorage.h"
#include "tests/Support/StorageKillRecords.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: StorageKillHelper <data folder> <pipe fd>\n");
        return 2;
    }
    Engine::Log::SetSink(
        [](Engine::LogLevel level, std::string_view text)
        {
            if (level >= Engine::LogLevel::Warning)
                std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        });
    Engine::DataFolder::SetRoot(argv[1]);
    const int pipe = std::atoi(argv[2]);

    Game::DefaultJsonStorage storage;
    Game::TypedJsonStorage<Testing::KillFileCounter> files(
        std::make_shared<Game::FilePersistentStorage>("ships"), {});
    auto secured = storage.GetRef<Testing::KillSecuredCounter>();
    auto file = files.GetRef("0");
    for (int counter = secured->counter + 1;; ++counter)
    {
        secured->counter = counter;
        secured->payload = Testing::KillPayload(counter);
        file->counter = counter;
        file->payload = secured->payload;
        if (!storage.Commit<Testing::KillSecuredCounter>() || !files.Commit("0"))
            return 1;
        if (::write(pipe, &counter, sizeof counter) != static_cast<ssize_t>(sizeof counter))
            return 1;
    }
}
