#pragma once
// A CPU-simulated particle effect (splashes, foam, sparks, explosions, muzzle flashes):
// particles are emitted continuously and in bursts from a cone around the object's forward,
// fly under gravity, change colour and size over their life and die. Drawn as soft quads
// that face the camera, all systems of a texture in one call.
//
// The simulation runs with or without a renderer (game code asks IsPlaying), on its own
// random generator so that effects never shift the game's random draws.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Random.h"

#include <memory>
#include <span>
#include <vector>

namespace Engine
{

class Texture;

struct ParticleBurst
{
    float time = 0.0f; // seconds into each cycle
    int count = 10;
};

struct ParticleSettings
{
    float duration = 1.0f; // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    float lifetimeMin = 1.0f; // seconds
    float lifetimeMax = 1.0f;
    float speedMin = 5.0f; // world units a second
    float speedMax = 5.0f;
    float sizeMin = 0.3f; // world units, quad side
    float sizeMax = 0.3f;
    float sizeAtEnd = 1.0f; // size multiplier at the end of life (1: constant)
    Color colorAtStart = Color::White();
    Color colorAtEnd = Color::White().WithAlpha(0.0f); // colour over life runs from start to end
    float gravityModifier = 0.0f;                      // times 9.81 world units/s^2 downwards
    float rateOverTime = 10.0f;                        // particles a second while emitting
    // Pooled: every effect copies its settings.
    std::vector<ParticleBurst, PoolAllocator<ParticleBurst>> bursts;
    float coneAngle = 25.0f;  // degrees from forward; 0 a beam, 90 a half sphere, 180 all round
    float shapeRadius = 0.0f; // world units: particles start in a disc of this radius
    int maxParticles = 1000;
    uint64_t randomSeed = 1;
    std::shared_ptr<Texture> texture; // none: soft round dots
};

struct Particle
{
    Vector3 position{0.0f}; // world space
    Vector3 velocity{0.0f};
    float age = 0.0f; // seconds
    float lifetime = 1.0f;
    float size = 0.3f; // at birth
};

class ParticleSystem final : public Component
{
public:
    ParticleSystem() = default;
    explicit ParticleSystem(ParticleSettings settings) : m_settings(std::move(settings)) {}

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    [[nodiscard]] const ParticleSettings& Settings() const noexcept { return m_settings; }
    [[nodiscard]] ParticleSettings& MutableSettings() noexcept { return m_settings; }

    // Starts (or restarts a finished) emission cycle.
    void Play(bool withChildren = true);
    // Ends emission; live particles finish their lives unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear();
    // Emits `count` particles at once.
    void Emit(int count);
    // Advances the simulation by `seconds` (Update does it with the frame time).
    void Simulate(float seconds);
    // Off where nothing is drawn (a headless run): every system keeps its clock, playing state
    // and bursts' timing, but makes no particles, so that effects cost nothing and allocate
    // nothing. On by default.
    static void SetParticlesShown(bool shown) noexcept;
    [[nodiscard]] static bool ParticlesShown() noexcept;

    [[nodiscard]] bool IsPlaying() const noexcept { return m_playing; }
    [[nodiscard]] bool IsAlive() const noexcept { return m_playing || !m_particles.empty(); }
    [[nodiscard]] int ParticleCount() const noexcept { return static_cast<int>(m_particles.size()); }
    [[nodiscard]] std::span<const Particle> Particles() const noexcept { return m_particles; }
    // Colour and size of a particle now, from its age.
    // Inline: the renderer asks both of every particle each frame.
    [[nodiscard]] Color ColorOf(const Particle& particle) const noexcept
    {
        const float t = Clamp01(particle.age / particle.lifetime);
        const Color& a = m_settings.colorAtStart;
        const Color& b = m_settings.colorAtEnd;
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    [[nodiscard]] float SizeOf(const Particle& particle) const noexcept
    {
        return particle.size * Lerp(1.0f, m_settings.sizeAtEnd, particle.age / particle.lifetime);
    }

private:
    void EmitOne();
    void RunEmission(float from, float to);

    ParticleSettings m_settings;
    std::vector<Particle, PoolAllocator<Particle>> m_particles; // pooled: effects come and go
    RandomGenerator m_random;
    float m_cycleTime = 0.0f; // seconds into the current cycle
    float m_emitCarry = 0.0f; // fraction of a particle owed by continuous emission
    bool m_playing = false;   // from Play until stopped, or until a finished cycle's particles are gone
    bool m_emitting = false;  // within an emission cycle
};

} // namespace Engine
