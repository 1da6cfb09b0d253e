#pragma once
// A headless world with its own data folder and a registered game event bus.

#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

namespace Testing
{

class StorageTest : public WorldTest
{
protected:
    StorageTest()
    {
        Engine::DataFolder::SetRoot(m_folder.Path());
        Game::Services::Set<Game::IEventBus>(std::make_shared<Game::DefaultEventBus>());
    }
    ~StorageTest() override
    {
        Game::Services::Clear();
        Engine::DataFolder::SetRoot(Testing::TestDataRoot());
    }

    // Forgets the open preferences so that the next read comes from the file.
    void ReopenPrefs()
    {
        ScopedTempFolder elsewhere;
        Engine::DataFolder::SetRoot(elsewhere.Path());
        (void)Engine::PlayerPrefs::HasKey("");
        Engine::DataFolder::SetRoot(m_folder.Path());
    }

    ScopedTempFolder m_folder;
};

} // namespace Testing
