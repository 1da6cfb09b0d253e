/*
 * Starts the ENet library once per process, whichever caller comes first.
 */
#include "External/Realtime/Enet.h"

#include <enet/enet.h>

#include <cstdlib>
#include <mutex>

namespace Realtime
{

void EnsureEnet()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // Shutdown at exit is registered only if initialisation succeeded.
                       if (enet_initialize() == 0)
                           std::atexit(enet_deinitialize);
                   });
}

} // namespace Realtime
