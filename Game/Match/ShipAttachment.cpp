/*
 * Answers which side an attachment belongs to. The PlayerId is looked up in Start and again on
 * each OwnerId call until one is found, so one added later still takes precedence.
 */
#include "Game/Match/ShipAttachment.h"

#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "GameModules/Frame/TrackedObject.h"

namespace Game
{

void ShipAttachment::Awake()
{
    Track(*this);
}

void ShipAttachment::Start()
{
    m_playerId = GetComponent<PlayerId>();
}

int32_t ShipAttachment::OwnerId()
{
    if (!m_playerId)
    {
        m_playerId = GetComponent<PlayerId>();
        if (!m_playerId)
        {
            const Ship* ship = owner.Get();
            return ship ? ship->OwnerId() : PlayerId::Neutral;
        }
    }
    return m_playerId->Id;
}

} // namespace Game
