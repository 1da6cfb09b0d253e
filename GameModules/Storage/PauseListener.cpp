/*
 * Runs the callback on pausing and on quitting, and does nothing while none is set.
 */
#include "GameModules/Storage/PauseListener.h"

namespace Game
{

void PauseListener::OnApplicationPause(bool paused)
{
    if (paused && m_onPaused)
        m_onPaused();
}

void PauseListener::OnApplicationQuit()
{
    if (m_onPaused)
        m_onPaused();
}

} // namespace Game
