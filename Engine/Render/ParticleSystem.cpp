/*
 * Runs a particle effect on the CPU. Update passes the frame time to Simulate, which walks the
 * emission cycle through RunEmission, then ages and moves the particles and removes the dead.
 * Bursts, continuous emission and direct Emit calls all end in EmitOne, which enforces the
 * particle limit and the global shown switch. Emitting and playing are separate states: after a
 * cycle ends by itself, the system still plays until its last particle dies.
 */
#include "Engine/Render/ParticleSystem.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Engine
{
namespace
{
constexpr float STANDARD_GRAVITY = 9.81f; // world units/s^2
} // namespace

void ParticleSystem::Awake()
{
    m_random.Seed(m_settings.randomSeed);
    if (m_settings.playOnAwake)
        Play(false);
}

void ParticleSystem::OnEnable()
{
    GetGameObject().GetWorld().GetSystem<Renderer>().Register(*this);
}

void ParticleSystem::OnDisable()
{
    if (Renderer* renderer = GetGameObject().GetWorld().FindSystem<Renderer>())
        renderer->Unregister(*this);
}

void ParticleSystem::Update()
{
    Simulate(Time::DeltaTime());
}

void ParticleSystem::Play(bool withChildren)
{
    // A system already emitting keeps its place in the cycle; only an idle one starts again from
    // zero.
    if (!m_emitting)
    {
        m_cycleTime = 0.0f;
        m_emitCarry = 0.0f;
    }
    m_playing = true;
    m_emitting = true;
    if (withChildren)
    {
        std::vector<ParticleSystem*, PoolAllocator<ParticleSystem*>> children; // pooled: every effect plays
        GetGameObject().GetComponentsInChildren(children, true);
        // Skips this system, already started above; passing false keeps each child from searching
        // its own children again.
        for (ParticleSystem* child : children)
            if (child != this)
                child->Play(false);
    }
}

void ParticleSystem::Stop(bool withChildren, bool clear)
{
    // Simulate moves particles whatever these flags say, so those left alive still fly and fade
    // after a stop.
    m_playing = false;
    m_emitting = false;
    if (clear)
        Clear();
    if (withChildren)
    {
        std::vector<ParticleSystem*, PoolAllocator<ParticleSystem*>> children;
        GetGameObject().GetComponentsInChildren(children, true);
        for (ParticleSystem* child : children)
            if (child != this)
                child->Stop(false, clear);
    }
}

void ParticleSystem::Clear()
{
    m_particles.clear();
}

void ParticleSystem::Emit(int count)
{
    for (int i = 0; i < count; ++i)
        EmitOne();
}

namespace
{
bool g_particlesShown = true; // SetParticlesShown
} // namespace

void ParticleSystem::SetParticlesShown(bool shown) noexcept
{
    g_particlesShown = shown;
}

bool ParticleSystem::ParticlesShown() noexcept
{
    return g_particlesShown;
}

void ParticleSystem::EmitOne()
{
    if (!g_particlesShown || ParticleCount() >= m_settings.maxParticles)
        return;
    const Transform& t = GetTransform();
    const Vector3 forward = t.Forward(), right = t.Right(), up = t.Up();
    Particle p;
    // Uniform over the disc: the radius goes with the square root of a uniform draw.
    const float radius = m_settings.shapeRadius * std::sqrt(m_random.Value());
    const float spawnAngle = m_random.Range(0.0f, 6.2831853f);
    p.position = t.Position() + (right * std::cos(spawnAngle) + up * std::sin(spawnAngle)) * radius;
    // Uniform over the cone's cap of the unit sphere.
    const float cosCone = std::cos(glm::radians(std::clamp(m_settings.coneAngle, 0.0f, 180.0f)));
    // Equal steps in the cosine cover equal areas of a sphere, so drawing the cosine, not the
    // angle, avoids crowding around the axis. A cone angle of 90 draws from 0 to 1, a half sphere.
    const float cosTheta = m_random.Range(cosCone, 1.0f);
    // Rounding could push the difference just below zero, where the square root gives NaN.
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = m_random.Range(0.0f, 6.2831853f);
    const Vector3 direction = forward * cosTheta + (right * std::cos(phi) + up * std::sin(phi)) * sinTheta;
    p.velocity = direction * m_random.Range(m_settings.speedMin, m_settings.speedMax);
    // ColorOf and SizeOf divide by the lifetime, so it must stay above zero.
    p.lifetime = std::max(1e-3f, m_random.Range(m_settings.lifetimeMin, m_settings.lifetimeMax));
    p.size = m_random.Range(m_settings.sizeMin, m_settings.sizeMax);
    m_particles.push_back(p);
}

// Emission owed for the cycle interval [from, to).
void ParticleSystem::RunEmission(float from, float to)
{
    // The interval is half open, so a burst on the edge between two steps fires once, in the later
    // one.
    for (const ParticleBurst& burst : m_settings.bursts)
        if (burst.time >= from && burst.time < to)
            Emit(burst.count);
    // The fraction carries over, so the rate holds at any frame time: at 10 a second, a step of
    // 0.25 s owes 2.5, emits 2 and keeps 0.5; the next owes 3.
    m_emitCarry += m_settings.rateOverTime * (to - from);
    const int owed = static_cast<int>(m_emitCarry);
    m_emitCarry -= static_cast<float>(owed);
    Emit(owed);
}

void ParticleSystem::Simulate(float seconds)
{
    if (seconds <= 0.0f)
        return;
    if (m_emitting)
    {
        const float duration = std::max(m_settings.duration, 1e-3f);
        float remaining = seconds;
        // A long step is split at cycle ends so that no burst is missed. From cycle time 0 with a
        // duration of 1, 2.5 seconds run as 1, 1 and 0.5 when looping; without looping, emission
        // ends after the first.
        while (remaining > 0.0f && m_emitting)
        {
            const float step = std::min(remaining, duration - m_cycleTime);
            RunEmission(m_cycleTime, m_cycleTime + step);
            m_cycleTime += step;
            remaining -= step;
            if (m_cycleTime >= duration)
            {
                m_cycleTime = 0.0f;
                m_emitting = m_settings.looping;
            }
        }
    }
    // Particles born in this step age with it (by at most one step too much).
    const Vector3 gravity(0.0f, -STANDARD_GRAVITY * m_settings.gravityModifier, 0.0f);
    for (Particle& p : m_particles)
    {
        p.age += seconds;
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    // Checked after the dead are removed, so the effect stops playing in the same step that takes
    // its last particle.
    if (!m_emitting && m_particles.empty())
        m_playing = false;
}

} // namespace Engine
