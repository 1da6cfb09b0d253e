#pragma once
// ITypedStorage over an IPersistentStorage backend: a record's JSON text under the caller's
// key, unchanged. Saves everything on OnApplicationPaused when an event bus is registered at
// construction. Stored text that no record can be read from is handed to the backend to keep
// aside before anything can replace it; members of a restored text that the record type
// does not know are written back with it.

#include "Engine/Core/Log.h"
#include "Engine/Core/TypeInfo.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Storage/IPersistentStorage.h"
#include "GameModules/Storage/ITypedStorage.h"
#include "GameModules/Storage/JsonConverter.h"
#include "GameModules/Storage/RecordJson.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace Game
{

template <StorageRecord T> class TypedJsonStorage final : public ITypedStorage<T>
{
    // The digest lives in the preferences next to a single record; a keyed backend has no
    // place for it.
    static_assert(!std::is_base_of_v<IDataSecured, T>, "IDataSecured is not supported!");

public:
    TypedJsonStorage(std::shared_ptr<IPersistentStorage> persistentStorage,
                     JsonConverterList customJsonConverters)
        : m_jsonSettings{std::move(customJsonConverters)}, m_persistentStorage(std::move(persistentStorage))
    {
        if (!m_persistentStorage)
            throw std::invalid_argument("persistentStorage");
        if (IEventBus* bus = Services::Get<IEventBus>())
            m_pauseSubscription = bus->Subscribe<OnApplicationPaused>([this](const OnApplicationPaused&)
                                                                      { CommitEverything(); });
    }
    // The subscription goes with the store, so the bus never calls into a store that is gone.
    ~TypedJsonStorage() override
    {
        if (m_pauseSubscription)
            m_pauseSubscription->Unsubscribe();
    }
    TypedJsonStorage(const TypedJsonStorage&) = delete;
    TypedJsonStorage& operator=(const TypedJsonStorage&) = delete;

    [[nodiscard]] bool Exists(std::string_view key) override
    {
        return m_data.find(key) != m_data.end() || Restore(key) != nullptr;
    }

    [[nodiscard]] std::shared_ptr<T> GetRef(std::string_view key) override
    {
        if (auto it = m_data.find(key); it != m_data.end())
            return it->second;
        nlohmann::json unknown;
        std::shared_ptr<T> record = Restore(key, &unknown);
        if (!record)
            record = RecordJson::CreateFresh<T>();
        m_data.emplace(std::string(key), record);
        if (!unknown.empty())
            m_unknownMembers.insert_or_assign(std::string(key), std::move(unknown));
        return record;
    }

    bool Commit(std::string_view key) override
    {
        auto it = m_data.find(key);
        if (it == m_data.end())
        {
            Engine::Log::Error("Can't commit data '" + Engine::ShortTypeNameOf<T>() +
                               "' because it's absent!");
            return false;
        }
        const bool written = Write(key, it->second.get());
        return m_persistentStorage->Commit() && written;
    }

    bool Commit(std::string_view key, const T& data) override
    {
        auto it = m_data.find(key);
        if (it == m_data.end())
            throw std::logic_error("trying to commit a missing data (" + Engine::ShortTypeNameOf<T>() + ")");
        if (it->second.get() != &data)
            throw std::logic_error("trying to commit mismatching data (" + Engine::ShortTypeNameOf<T>() +
                                   ")");
        return Commit(key);
    }

    void Override(std::string_view key, std::shared_ptr<T> newData) override
    {
        if (!newData)
            throw std::invalid_argument("newData");
        m_data.insert_or_assign(std::string(key), std::move(newData));
        ForgetUnknownMembers(key);
    }

    bool Erase(std::string_view key) override
    {
        if (auto it = m_data.find(key); it != m_data.end())
            m_data.erase(it);
        ForgetUnknownMembers(key);
        return m_persistentStorage->Erase(key);
    }

    // Every record is attempted even when one fails, so one bad file costs only itself.
    bool CommitEverything() override
    {
        Engine::Log::Info("Saving all storage data on disk...");
        bool allWritten = true;
        for (const auto& [key, record] : m_data)
            allWritten = Write(key, record.get()) && allWritten;
        return m_persistentStorage->Commit() && allWritten;
    }

    [[nodiscard]] const JsonSettings& Settings() const noexcept { return m_jsonSettings; }

private:
    // `unknown`, when given, receives the members of the text that T does not know.
    [[nodiscard]] std::shared_ptr<T> Restore(std::string_view key, nlohmann::json* unknown = nullptr)
    {
        const std::string text = m_persistentStorage->Get(key, "");
        nlohmann::json stored;
        std::shared_ptr<T> record = RecordJson::Restore<T>(text, key, &stored);
        if (!record && !text.empty())
            m_persistentStorage->KeepAside(key); // the player's data, even if this version can't read it
        if (record && unknown)
            *unknown = RecordJson::UnknownMembers(stored, nlohmann::json(*record));
        return record;
    }

    void ForgetUnknownMembers(std::string_view key)
    {
        if (auto it = m_unknownMembers.find(key); it != m_unknownMembers.end())
            m_unknownMembers.erase(it);
    }

    bool Write(std::string_view key, const T* data)
    {
        if (!data)
            throw std::invalid_argument("data");
        nlohmann::json json = RecordJson::ToJson(*data);
        if (auto it = m_unknownMembers.find(key); it != m_unknownMembers.end())
            RecordJson::AddUnknownMembers(json, it->second);
        return m_persistentStorage->Set(key, RecordJson::Dump(json));
    }

    std::map<std::string, std::shared_ptr<T>, std::less<>> m_data; // key -> live record, never null
    std::map<std::string, nlohmann::json, std::less<>> m_unknownMembers; // key -> members T doesn't read
    JsonSettings m_jsonSettings;
    std::shared_ptr<IPersistentStorage> m_persistentStorage;
    SubscriptionPtr m_pauseSubscription;
};

} // namespace Game
