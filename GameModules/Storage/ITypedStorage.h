#pragma once
// A store of many records of one type, each under a string key, written through a text
// backend. Records are handed out as the live, shared object; commits answer false when the
// backend could not store the text.

#include <memory>
#include <string_view>

namespace Game
{

template <class T> class ITypedStorage
{
public:
    virtual ~ITypedStorage() = default;

    // A record is held under `key` or can be restored from the backend (not cached then).
    [[nodiscard]] virtual bool Exists(std::string_view key) = 0;
    // The live record under `key`: from memory, else restored, else created fresh; never null.
    [[nodiscard]] virtual std::shared_ptr<T> GetRef(std::string_view key) = 0;
    // Writes the record held under `key` and commits the backend; an absent record is logged.
    virtual bool Commit(std::string_view key) = 0;
    // As above, but `data` must be the very record held under `key` (else std::logic_error).
    virtual bool Commit(std::string_view key, const T& data) = 0;
    // Makes `newData` the live record under `key`; nothing is written.
    virtual void Override(std::string_view key, std::shared_ptr<T> newData) = 0;
    // Erases the key in the backend and forgets the live record.
    virtual bool Erase(std::string_view key) = 0;
    // Writes every held record and commits the backend once.
    virtual bool CommitEverything() = 0;
};

} // namespace Game
