#pragma once
// The application-wide store: each record type's JSON text in the stored preferences under
// "<Namespace.Type>_storage_$^", and for secured types the Base64 SHA-1 of that text under
// the data key + "_!#$^&*()_hash". Saves everything when the application goes to the
// background (a kept "PauseListener" object, made when a world is running).

#include "Engine/Core/Object.h"
#include "GameModules/Storage/IStorage.h"
#include "GameModules/Storage/JsonConverter.h"

#include <string_view>
#include <vector>

namespace Game
{

class PauseListener;

class DefaultJsonStorage final : public IStorage
{
public:
    static constexpr std::string_view kDataKeySuffix = "_storage_$^";
    static constexpr std::string_view kHashKeySuffix = "_!#$^&*()_hash";

    explicit DefaultJsonStorage(JsonConverterList customJsonConverters = {});
    ~DefaultJsonStorage() override;
    DefaultJsonStorage(const DefaultJsonStorage&) = delete;
    DefaultJsonStorage& operator=(const DefaultJsonStorage&) = delete;

    bool CommitEverything() override;

    // "Game.PlayerProfile_storage_$^" for Game::PlayerProfile.
    [[nodiscard]] static std::string DataKey(Engine::TypeKey type);
    [[nodiscard]] static std::string HashKey(Engine::TypeKey type);
    [[nodiscard]] const JsonSettings& Settings() const noexcept { return m_jsonSettings; }

protected:
    std::shared_ptr<IStorageData> GetRefErased(const RecordType& type) override;
    bool CommitErased(const RecordType& type, const IStorageData* data) override;
    void OverrideErased(const RecordType& type, std::shared_ptr<IStorageData> newData) override;
    void EraseErased(const RecordType& type) override;

private:
    struct Entry
    {
        const RecordType* type;
        std::shared_ptr<IStorageData> record; // never null
    };

    [[nodiscard]] Entry* Find(Engine::TypeKey type);
    [[nodiscard]] std::shared_ptr<IStorageData> Restore(const RecordType& type);
    void Write(const RecordType& type, const IStorageData* data);

    std::vector<Entry> m_data; // in the order records were first held
    JsonSettings m_jsonSettings;
    Engine::Ref<PauseListener> m_pauseListener;
};

} // namespace Game
