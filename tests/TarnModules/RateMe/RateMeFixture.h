#pragma once
// A headless world with the rate-me module made fresh over a data folder of the test's own:
// the shipped settings (three days after install, then three and seven days after each
// "later"), the analytics events the tracker raises, and presses on the popups' buttons
// through the same event system a player uses.

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Scenes/ScriptableObject.h"
#include "Engine/UI/RectTransform.h"
#include "TarnModules/Analytics/AScriptableTracker.h"
#include "TarnModules/Analytics/AnalyticsValue.h"
#include "TarnModules/EventsManager/EventDatabase.h"
#include "TarnModules/RateMe/FeedbackSender.h"
#include "TarnModules/RateMe/RateMe.h"
#include "TarnModules/RateMe/RateMePopups.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Testing
{

class RateMeTest : public WorldTest
{
protected:
    using RateMeInstance = TarnModules::RateMe::RateMeInstance;

    RateMeTest()
    {
        Engine::DataFolder::SetRoot(m_folder.Path());
        Fresh();
        TarnModules::Analytics::AScriptableTracker::SetOnEventTracked(
            [this](std::string_view name, const TarnModules::Analytics::AnalyticsDictionary* data,
                   TarnModules::Analytics::ETrackingEndpoint endpoint)
            {
                std::string line(name);
                line += endpoint == TarnModules::Analytics::ETrackingEndpoint::AMPLITUDE ? " AMPLITUDE"
                                                                                         : " OTHER";
                if (data)
                    for (const auto& [key, value] : *data)
                        line += " " + key + "=" + TarnModules::Analytics::ToText(value);
                m_events.push_back(line);
            });
        TarnModules::RateMe::FeedbackSender::SetUserDataSource([](std::string_view) { return std::nullopt; });
    }
    ~RateMeTest() override
    {
        TarnModules::Analytics::AScriptableTracker::SetOnEventTracked({});
        TarnModules::RateMe::FeedbackSender::SetUserDataSource({});
        TarnModules::RateMe::RateMe::Shutdown();
        TarnModules::EventsManager::EventDatabase::UnloadAllInstances();
        Engine::ScriptableObjects::UnloadAll();
        Engine::DataFolder::SetRoot(TestDataRoot());
    }

    // A new run: the module and its database are read again from what is stored.
    static void Fresh()
    {
        TarnModules::RateMe::RateMe::Shutdown();
        TarnModules::EventsManager::EventDatabase::UnloadAllInstances();
        Engine::ScriptableObjects::UnloadAll();
    }

    static RateMeInstance& Module() { return TarnModules::RateMe::RateMe::Instance(); }
    static int Count(std::string_view name) { return Module().database().GetMetaData(name).registerCount(); }
    // Moves the last registration of `name` `days` into the past.
    static void Age(std::string_view name, double days)
    {
        auto& record = Module().database().GetMetaData(name);
        record.SetLastRegister(TarnModules::EventsManager::UtcNow() -
                               std::chrono::duration_cast<TarnModules::EventsManager::UtcTicks>(
                                   std::chrono::duration<double, std::ratio<86400>>(days)));
    }

    // The popup of type T once its scene is up, or null after `frames` frames.
    template <class T> T* WaitFor(int frames = 30)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (T* popup = World().FindObjectOfType<T>())
                return popup;
            RunFrames(1);
        }
        return World().FindObjectOfType<T>();
    }
    template <class T> bool IsShowing() { return World().FindObjectOfType<T>() != nullptr; }

    // A press and release on the middle of the named object, as a player's tap.
    void Tap(const char* objectName)
    {
        Engine::GameObject* object = World().Find(objectName);
        ASSERT_NE(object, nullptr) << objectName;
        const Engine::Rect rect = object->GetComponent<Engine::RectTransform>()->ScreenRect();
        const Engine::Vector2 middle{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
        Backend().QueuePointer({-1, Engine::PointerPhase::Down, middle});
        RunFrames(1);
        Backend().QueuePointer({-1, Engine::PointerPhase::Up, middle});
        RunFrames(1);
    }

    // Frames with real time passing, until `done` or the limit.
    template <class F> bool RunUntil(F done, std::chrono::seconds limit = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    ScopedTempFolder m_folder;
    std::vector<std::string> m_events; // the tracker's events, as "NAME ENDPOINT key=value ..."
};

} // namespace Testing
