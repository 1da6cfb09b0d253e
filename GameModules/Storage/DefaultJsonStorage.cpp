/*
 * Holds one shared record per type in memory and mirrors it as JSON text in the preferences.
 * GetRefErased restores or creates a record on first use and afterwards hands out the same
 * instance. Changes made through it reach the preferences when CommitErased or CommitEverything
 * runs, the latter also on a pause. For secured types Write stores a digest beside the text, and
 * Restore compares the two.
 */
#include "GameModules/Storage/DefaultJsonStorage.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "GameModules/Storage/PauseListener.h"
#include "GameModules/Storage/StorageDigest.h"

#include <stdexcept>

namespace Game
{
namespace
{

// The namespace-qualified name with '.' separators: "Game::PlayerProfile" -> "Game.PlayerProfile".
std::string DottedTypeName(Engine::TypeKey type)
{
    std::string name = Engine::FullTypeName(type);
    // Each search resumes just past the dot put in: "Game::A::B" becomes "Game.A::B", then
    // "Game.A.B".
    for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1))
        name.replace(at, 2, ".");
    return name;
}

} // namespace

DefaultJsonStorage::DefaultJsonStorage(JsonConverterList customJsonConverters)
    : m_jsonSettings{std::move(customJsonConverters)}
{
    if (Engine::World* world = Engine::World::TryCurrent())
    {
        Engine::GameObject& holder = world->CreateObject("PauseListener");
        world->KeepAcrossLoads(holder);
        PauseListener& listener = holder.AddComponent<PauseListener>();
        listener.SetOnPaused([this] { CommitEverything(); });
        m_pauseListener = &listener;
    }
}

DefaultJsonStorage::~DefaultJsonStorage()
{
    if (PauseListener* listener = m_pauseListener.Get())
    {
        // The callback captures this, so it is cleared first and no later pause can reach a
        // destroyed storage.
        listener->SetOnPaused({});
        listener->GetGameObject().GetWorld().Destroy(listener->GetGameObject());
    }
}

// The key follows the type's qualified name, so renaming a record type or its namespace leaves its
// saved data under the old key.
std::string DefaultJsonStorage::DataKey(Engine::TypeKey type)
{
    return DottedTypeName(type) + std::string(kDataKeySuffix);
}

std::string DefaultJsonStorage::HashKey(Engine::TypeKey type)
{
    return DataKey(type) + std::string(kHashKeySuffix);
}

// The pointer is good only until m_data next grows or shrinks.
DefaultJsonStorage::Entry* DefaultJsonStorage::Find(Engine::TypeKey type)
{
    for (Entry& entry : m_data)
        if (entry.type->type == type)
            return &entry;
    return nullptr;
}

std::shared_ptr<IStorageData> DefaultJsonStorage::GetRefErased(const RecordType& type)
{
    if (Entry* entry = Find(type.type))
        return entry->record;
    std::shared_ptr<IStorageData> record = Restore(type);
    if (!record)
        record = type.create();
    // Only the address of type is kept, so the RecordType must outlive the entry.
    m_data.push_back({&type, record});
    return record;
}

std::shared_ptr<IStorageData> DefaultJsonStorage::Restore(const RecordType& type)
{
    const std::string dataKey = DataKey(type.type);
    const std::string text = Engine::PlayerPrefs::GetString(dataKey);
    std::shared_ptr<IStorageData> record = type.restore(text, dataKey);
    // The digest covers the text exactly as read, not a rewritten record. A missing one yields
    // "!invalid!", which no Base64 text can equal, so it counts as a breach; the record is told
    // and still returned.
    if (record && type.secured &&
        StorageDigest::Sha1Base64(text) != Engine::PlayerPrefs::GetString(HashKey(type.type), "!invalid!"))
        type.onBreach(*record);
    return record;
}

// Sets values without saving, so that CommitEverything can write all records and save once.
void DefaultJsonStorage::Write(const RecordType& type, const IStorageData* data)
{
    if (!data)
        throw std::invalid_argument("data");
    const std::string text = type.write(*data);
    Engine::PlayerPrefs::SetString(DataKey(type.type), text);
    if (type.secured)
        Engine::PlayerPrefs::SetString(HashKey(type.type), StorageDigest::Sha1Base64(text));
}

// Null data commits whatever is held for the type. Otherwise data must be the held instance
// itself; an equal copy throws.
bool DefaultJsonStorage::CommitErased(const RecordType& type, const IStorageData* data)
{
    const std::string& shortName = Engine::ShortTypeName(type.type);
    Entry* entry = Find(type.type);
    if (!data && !entry)
    {
        Engine::Log::Error("Can't commit data '" + shortName + "' because it's absent!");
        return false;
    }
    if (data && !entry)
        throw std::logic_error("trying to commit a missing data (" + shortName + ")");
    if (data && entry->record.get() != data)
        throw std::logic_error("trying to commit mismatching data (" + shortName + ")");
    Write(type, entry->record.get());
    return Engine::PlayerPrefs::Save();
}

// Changes memory only, until a commit. References handed out earlier keep the old record alive,
// but committing it now throws as mismatching.
void DefaultJsonStorage::OverrideErased(const RecordType& type, std::shared_ptr<IStorageData> newData)
{
    if (!newData)
        throw std::invalid_argument("newData");
    if (Entry* entry = Find(type.type))
        entry->record = std::move(newData);
    else
        m_data.push_back({&type, std::move(newData)});
}

void DefaultJsonStorage::EraseErased(const RecordType& type)
{
    Engine::PlayerPrefs::DeleteKey(DataKey(type.type));
    // A digest left behind would outlive its text and vouch for nothing.
    if (type.secured)
        Engine::PlayerPrefs::DeleteKey(HashKey(type.type));
    // The next GetRefErased for this type starts over from Restore.
    std::erase_if(m_data, [&](const Entry& entry) { return entry.type->type == type.type; });
}

bool DefaultJsonStorage::CommitEverything()
{
    Engine::Log::Info("Saving all storage data on disk...");
    for (const Entry& entry : m_data)
        Write(*entry.type, entry.record.get());
    return Engine::PlayerPrefs::Save();
}

} // namespace Game
