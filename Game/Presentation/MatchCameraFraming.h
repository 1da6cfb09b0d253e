#pragma once
// Frames the match camera so that what a player must see (the strip between the finish lines
// with its lane edges, and the local player's dock) fills the screen, in landscape and in
// portrait alike. In portrait the camera looks down the strip (+z) from behind the local
// player's dock; on a wide screen it looks across the strip, the local player's side on the
// left, so that the long strip runs along the long side of the screen. At a fixed pitch, the
// fit finds the lowest height, and the place along the view, at which every point lies inside
// the screen's margins. It fits again whenever the screen's size changes.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

#include <vector>

namespace Game
{

class MatchCameraFraming final : public Engine::Component
{
public:
    std::vector<Engine::Vector3> mustShow; // world points kept on screen
    float portraitPitch = 56.0f;           // degrees below the horizon, looking down the strip
    float landscapePitch = 62.0f;          // degrees below the horizon, looking across it
    float landscapeAspect = 1.15f;         // width / height from which the view turns across
    float fieldOfView = 40.0f;             // degrees, vertical
    // Margins as fractions of the screen: the bottom one keeps the energy panel clear.
    float bottomMargin = 0.13f;
    float topMargin = 0.03f;
    float sideMargin = 0.02f;

    // Places the camera for the current screen size now.
    void Fit();

    void Awake() override;
    // Before drawing, after the screen may have changed size.
    void LateUpdate() override;

private:
    // Moves the camera to height `height`, centred across the view, and along its heading so
    // that the lowest point sits on the bottom margin; answers whether every point is then
    // inside the margins.
    bool PlaceAt(float height);
    [[nodiscard]] float LowestViewportY() const;

    Engine::Vector3 m_heading{0.0f, 0.0f, 1.0f}; // horizontal view direction of this fit
    int m_fittedWidth = 0;
    int m_fittedHeight = 0;
};

} // namespace Game
