#pragma once
// The application-wide store of records, at most one per record type. Records are handed out
// as the live object (shared, so a holder's record stays valid after Override or Erase);
// nothing reaches stored form until a commit. Commits answer false when the text could not be
// made durable.

#include "Engine/Core/TypeInfo.h"
#include "GameModules/Storage/IStorageData.h"
#include "GameModules/Storage/RecordJson.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace Game
{

// What a store needs to handle one record type without knowing it.
struct RecordType
{
    Engine::TypeKey type;
    bool secured;
    std::shared_ptr<IStorageData> (*create)();
    std::shared_ptr<IStorageData> (*restore)(std::string_view text, std::string_view where);
    std::string (*write)(const IStorageData& record);
    void (*onBreach)(IStorageData& record);

    template <StorageRecord T> [[nodiscard]] static const RecordType& Of()
    {
        static const RecordType type{
            Engine::TypeKeyOf<T>(),
            std::is_base_of_v<IDataSecured, T>,
            [] { return std::static_pointer_cast<IStorageData>(RecordJson::CreateFresh<T>()); },
            [](std::string_view text, std::string_view where)
            { return std::static_pointer_cast<IStorageData>(RecordJson::Restore<T>(text, where)); },
            [](const IStorageData& record) { return RecordJson::Write(static_cast<const T&>(record)); },
            [](IStorageData& record)
            {
                if constexpr (std::is_base_of_v<IDataSecured, T>)
                    static_cast<T&>(record).OnDataBreachDetected();
            },
        };
        return type;
    }
};

class IStorage
{
public:
    virtual ~IStorage() = default;

    // The live record of T: from memory, else restored, else created fresh; never null.
    template <StorageRecord T> [[nodiscard]] std::shared_ptr<T> GetRef()
    {
        return std::static_pointer_cast<T>(GetRefErased(RecordType::Of<T>()));
    }
    // Writes the held record of T and flushes; an absent record is logged and answers false.
    template <StorageRecord T> bool Commit() { return CommitErased(RecordType::Of<T>(), nullptr); }
    // As above, but `data` must be the very record held for T (else std::logic_error).
    template <StorageRecord T> bool Commit(const T& data)
    {
        return CommitErased(RecordType::Of<T>(), static_cast<const IStorageData*>(&data));
    }
    // Makes `newData` the live record of T; nothing is written.
    template <StorageRecord T> void Override(std::shared_ptr<T> newData)
    {
        if (!newData)
            throw std::invalid_argument("newData");
        OverrideErased(RecordType::Of<T>(), std::move(newData));
    }
    // Deletes the stored text of T and forgets the live record.
    template <StorageRecord T> void Erase() { EraseErased(RecordType::Of<T>()); }
    // Writes every held record and flushes once.
    virtual bool CommitEverything() = 0;

protected:
    virtual std::shared_ptr<IStorageData> GetRefErased(const RecordType& type) = 0;
    virtual bool CommitErased(const RecordType& type, const IStorageData* data) = 0;
    virtual void OverrideErased(const RecordType& type, std::shared_ptr<IStorageData> newData) = 0;
    virtual void EraseErased(const RecordType& type) = 0;
};

} // namespace Game
