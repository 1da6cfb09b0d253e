/*
 * Builds a clip out of curves and events, and poses an object tree from it. The setters add to the
 * lists and let the length grow to cover what they add; nothing here shortens it. Sample finds
 * each path's transform by name on every call, writes the animated parts and then runs the float
 * callbacks. Events are only stored here, in time order, for the player to fire.
 */
#include "Engine/Animation/AnimationClip.h"

#include "Engine/Core/GameObject.h"

#include <algorithm>

namespace Engine
{
namespace
{

// Descends one name at a time, so that "Hull/Flag" means the Flag under Hull.
Transform* Resolve(Transform& root, const std::string& path)
{
    // An empty path skips the loop and gives the root itself. A name without a match makes the
    // result null.
    Transform* at = &root;
    size_t begin = 0;
    while (at && begin < path.size())
    {
        // For "Hull/Flag" the first pass takes 0 to 4 and the second 5 to 9. The last name has no
        // slash, so find gives npos; unclamped, end + 1 would wrap to 0 and start the walk over.
        const size_t end = std::min(path.find('/', begin), path.size());
        Transform* next = nullptr;
        for (Transform* child : at->Children())
            if (child->GetGameObject().Name() == std::string_view(path).substr(begin, end - begin))
            {
                // Among siblings of the same name the first one wins.
                next = child;
                break;
            }
        at = next;
        begin = end + 1;
    }
    return at;
}

} // namespace

AnimationClip::AnimationClip(std::string name, WrapMode wrap) : m_name(std::move(name)), m_wrap(wrap) {}

void AnimationClip::SetLength(float seconds)
{
    Extend(seconds);
}

void AnimationClip::Extend(float time) noexcept
{
    m_length = std::max(m_length, time);
}

void AnimationClip::SetCurve(const std::string& path, AnimatedProperty property, AnimationCurve curve)
{
    auto it =
        std::find_if(m_paths.begin(), m_paths.end(), [&](const PathCurves& p) { return p.path == path; });
    if (it == m_paths.end())
    {
        m_paths.push_back({path, {}});
        it = m_paths.end() - 1;
    }
    // The duration must be read before the curve is moved away on the next line.
    Extend(curve.Duration());
    // An earlier curve of the same property on this path is replaced.
    it->curves[static_cast<size_t>(property)] = std::move(curve);
}

void AnimationClip::SetFloatCurve(std::string name, AnimationCurve curve,
                                  std::function<void(GameObject& root, float)> apply)
{
    Extend(curve.Duration());
    m_floats.push_back({std::move(name), std::move(curve), std::move(apply)});
}

void AnimationClip::AddEvent(float time, std::string name, std::function<void(GameObject& root)> callback)
{
    time = std::max(0.0f, time);
    Extend(time);
    auto at = std::upper_bound(m_events.begin(), m_events.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    m_events.insert(at, {time, std::move(name), std::move(callback)});
}

void AnimationClip::Sample(GameObject& root, float time) const
{
    for (const PathCurves& p : m_paths)
    {
        Transform* t = Resolve(root.GetTransform(), p.path);
        // A missing object skips its curves only, so one clip can serve trees that lack some
        // parts.
        if (!t)
            continue;
        // Falls back to the current value, so animating one axis of position or scale leaves the
        // others as they are.
        auto value = [&](AnimatedProperty prop, float current)
        {
            const auto& curve = p.curves[static_cast<size_t>(prop)];
            return curve ? curve->Evaluate(time) : current;
        };
        const Vector3& pos = t->LocalPosition();
        // The indices follow the order of AnimatedProperty: 0 to 2 position, 3 to 5 rotation, 6 to
        // 8 scale. Reordering the enum breaks these tests.
        if (p.curves[0] || p.curves[1] || p.curves[2])
            t->SetLocalPosition({value(AnimatedProperty::PositionX, pos.x),
                                 value(AnimatedProperty::PositionY, pos.y),
                                 value(AnimatedProperty::PositionZ, pos.z)});
        if (p.curves[3] || p.curves[4] || p.curves[5])
            t->SetLocalRotation(EulerDegrees(value(AnimatedProperty::EulerX, 0.0f),
                                             value(AnimatedProperty::EulerY, 0.0f),
                                             value(AnimatedProperty::EulerZ, 0.0f)));
        const Vector3& scale = t->LocalScale();
        if (p.curves[6] || p.curves[7] || p.curves[8])
            t->SetLocalScale({value(AnimatedProperty::ScaleX, scale.x),
                              value(AnimatedProperty::ScaleY, scale.y),
                              value(AnimatedProperty::ScaleZ, scale.z)});
    }
    for (const FloatCurve& f : m_floats)
        if (f.apply)
            f.apply(root, f.curve.Evaluate(time));
}

} // namespace Engine
