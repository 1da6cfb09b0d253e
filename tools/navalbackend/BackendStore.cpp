/*
 * Chooses the store by the form of the location: a PostgreSQL URI, matched case-sensitively, or
 * else a path for SQLite.
 */
#include "tools/navalbackend/BackendStore.h"

#include "tools/navalbackend/SqliteBackendStore.h"
#ifdef NAVAL_BACKEND_POSTGRES
#include "tools/navalbackend/PostgresBackendStore.h"
#endif

#include <stdexcept>

namespace NavalBackend
{

std::unique_ptr<BackendStore> OpenStore(const std::string& location)
{
    if (location.starts_with("postgresql://") || location.starts_with("postgres://"))
    {
#ifdef NAVAL_BACKEND_POSTGRES
        return std::make_unique<PostgresBackendStore>(location);
#else
        throw std::runtime_error("this build of navalbackend has no PostgreSQL support");
#endif
    }
    // SQLite would take an empty path as a private temporary database that vanishes on closing.
    if (location.empty())
        throw std::runtime_error("no database given");
    return std::make_unique<SqliteBackendStore>(location);
}

} // namespace NavalBackend
