/*
 * Registers the component with the object tracker on waking, which is how Find can reach it
 * without a reference.
 */
#include "Game/Match/InterfaceLinking.h"

#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/TrackedObject.h"

namespace Game
{

void InterfaceLinking::Awake()
{
    Track(*this);
}

InterfaceLinking* InterfaceLinking::Find()
{
    return ObjectTracker::GetAny<InterfaceLinking>();
}

} // namespace Game
