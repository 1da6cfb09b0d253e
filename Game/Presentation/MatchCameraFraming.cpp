#include "Game/Presentation/MatchCameraFraming.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Render/Camera.h"

#include <algorithm>
#include <limits>

namespace Game
{
namespace
{
constexpr int SEARCH_STEPS = 40; // halvings: far below a pixel for any sensible strip
constexpr float MIN_HEIGHT = 1.0f;
constexpr float MAX_HEIGHT = 400.0f;
} // namespace

void MatchCameraFraming::Awake()
{
    Fit();
}

void MatchCameraFraming::LateUpdate()
{
    if (Engine::Screen::Width() != m_fittedWidth || Engine::Screen::Height() != m_fittedHeight)
        Fit();
}

float MatchCameraFraming::LowestViewportY() const
{
    const Engine::ScreenMapping camera = GetComponent<Engine::Camera>()->CurrentScreenMapping();
    const float height = std::max(1, Engine::Screen::Height());
    float lowest = std::numeric_limits<float>::max();
    for (const Engine::Vector3& point : mustShow)
    {
        const Engine::Vector3 screen = camera.WorldToScreenPoint(point);
        // Behind the camera counts as far below the screen: the camera must go back.
        lowest = std::min(lowest, screen.z > 0.0f ? screen.y / height : -1e6f);
    }
    return lowest;
}

bool MatchCameraFraming::PlaceAt(float height)
{
    // Along the heading, and across it (the screen's x): where the points lie.
    const Engine::Vector3 across = glm::cross(Engine::Vectors::Up, m_heading);
    float nearest = std::numeric_limits<float>::max();
    float leftmost = std::numeric_limits<float>::max();
    float rightmost = std::numeric_limits<float>::lowest();
    for (const Engine::Vector3& point : mustShow)
    {
        nearest = std::min(nearest, glm::dot(point, m_heading));
        leftmost = std::min(leftmost, glm::dot(point, across));
        rightmost = std::max(rightmost, glm::dot(point, across));
    }
    const Engine::Vector3 centre = across * (0.5f * (leftmost + rightmost));
    Engine::Transform& transform = GetTransform();
    const auto place = [&](float along)
    { transform.SetPosition(centre + m_heading * along + Engine::Vectors::Up * height); };
    // The lowest point rises on screen as the camera backs away: halve the range.
    float front = nearest;
    float back = nearest - 4.0f * height - 10.0f;
    for (int i = 0; i < SEARCH_STEPS; ++i)
    {
        const float along = 0.5f * (front + back);
        place(along);
        (LowestViewportY() < bottomMargin ? front : back) = along;
    }
    place(back);
    const Engine::ScreenMapping camera = GetComponent<Engine::Camera>()->CurrentScreenMapping();
    const float width = std::max(1, Engine::Screen::Width());
    const float screenHeight = std::max(1, Engine::Screen::Height());
    for (const Engine::Vector3& point : mustShow)
    {
        const Engine::Vector3 screen = camera.WorldToScreenPoint(point);
        const float x = screen.x / width;
        const float y = screen.y / screenHeight;
        if (screen.z <= 0.0f || x < sideMargin || x > 1.0f - sideMargin || y > 1.0f - topMargin)
            return false;
    }
    return true;
}

void MatchCameraFraming::Fit()
{
    auto* camera = GetComponent<Engine::Camera>();
    if (!camera || mustShow.empty())
        return;
    m_fittedWidth = Engine::Screen::Width();
    m_fittedHeight = Engine::Screen::Height();
    camera->SetFieldOfView(fieldOfView);
    const bool wide =
        static_cast<float>(m_fittedWidth) >= landscapeAspect * static_cast<float>(m_fittedHeight);
    // Across the strip the camera stands on the +x side, so that +z (the enemy) is on the right.
    const float yaw = wide ? -90.0f : 0.0f;
    m_heading = wide ? Engine::Vectors::Left : Engine::Vectors::Forward;
    GetTransform().SetRotation(Engine::EulerDegrees(wide ? landscapePitch : portraitPitch, yaw, 0.0f));
    // The lowest height at which everything fits: higher always fits, lower never does.
    float low = MIN_HEIGHT;
    float high = MAX_HEIGHT;
    for (int i = 0; i < SEARCH_STEPS; ++i)
    {
        const float height = 0.5f * (low + high);
        (PlaceAt(height) ? high : low) = height;
    }
    PlaceAt(high);
}

} // namespace Game
