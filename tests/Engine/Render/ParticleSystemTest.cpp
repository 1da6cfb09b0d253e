/*
 * Drives particle systems by hand through Play, Emit and Simulate and checks counts, velocities
 * and looks against values worked out from the settings. Most tests start from Quiet, which emits
 * nothing by itself, and switch on just what they measure. Simulate advances a system by the given
 * seconds, so emission, ageing and the end of a cycle can be followed step by step. One test lets
 * the world's frames do this instead, and another turns off a static switch that it has to turn
 * back on.
 */
#include "Engine/Render/ParticleSystem.h"

#include "Engine/Core/GameObject.h"
#include "tests/Support/TestWorld.h"

using namespace Engine;

namespace
{

class ParticleSystemTest : public Testing::WorldTest
{
protected:
    // The object is placed before the component is added, because a system with playOnAwake is
    // already playing when AddComponent returns.
    ParticleSystem& Make(ParticleSettings settings, const Vector3& position = Vectors::Zero,
                         const Quaternion& rotation = IdentityRotation)
    {
        GameObject& object = GameObject::Create("Effect");
        object.GetTransform().SetPositionAndRotation(position, rotation);
        return object.AddComponent<ParticleSystem>(std::move(settings));
    }

    // No continuous emission and no automatic start, so each particle counted in a test comes from
    // a burst, a rate or an Emit call that the test asked for.
    static ParticleSettings Quiet()
    {
        ParticleSettings s;
        s.rateOverTime = 0.0f;
        s.playOnAwake = false;
        return s;
    }
};

TEST_F(ParticleSystemTest, BurstsEmitOncePerCycleAndParticlesDieAtTheirLifetime)
{
    ParticleSettings s = Quiet();
    s.bursts = {{0.0f, 20}, {0.5f, 5}};
    s.duration = 1.0f;
    s.looping = false;
    s.lifetimeMin = s.lifetimeMax = 0.7f;
    ParticleSystem& p = Make(s);
    // The clock reads 0.1, 0.6, 0.75 and 1.75 s at the checks. At 0.6 the first burst is younger
    // than 0.7 s, so both are alive (20 + 5); at 0.75 the cycle of 1 s is still running; by 1.75
    // the second burst has died too.
    p.Play();
    p.Simulate(0.1f);
    EXPECT_EQ(p.ParticleCount(), 20);
    p.Simulate(0.5f); // past 0.5: the second burst
    EXPECT_EQ(p.ParticleCount(), 25);
    p.Simulate(0.15f); // the first burst is 0.75 s old
    EXPECT_EQ(p.ParticleCount(), 5);
    EXPECT_TRUE(p.IsPlaying());
    p.Simulate(1.0f);
    EXPECT_EQ(p.ParticleCount(), 0);
    EXPECT_FALSE(p.IsPlaying()) << "a finished cycle without particles stops";
}

TEST_F(ParticleSystemTest, ContinuousEmissionFollowsTheRateAndStopsOnStop)
{
    ParticleSettings s = Quiet();
    s.rateOverTime = 50.0f;
    s.lifetimeMin = s.lifetimeMax = 100.0f;
    ParticleSystem& p = Make(s);
    p.Play();
    // 40 steps of 0.025 s make one second, so 50 particles. Each step is worth 1.25 of them: the
    // fraction has to be carried over, since dropping it would give only 40.
    for (int i = 0; i < 40; ++i)
        p.Simulate(0.025f);
    EXPECT_NEAR(p.ParticleCount(), 50, 1);
    p.Stop();
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_TRUE(p.IsAlive());
    p.Simulate(1.0f);
    EXPECT_NEAR(p.ParticleCount(), 50, 1) << "stopping ends emission, not the live particles";
    // The second argument also clears the live particles, which a plain Stop leaves to age.
    p.Stop(true, true);
    EXPECT_EQ(p.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, ParticlesLeaveAlongForwardWithinTheConeAndFallUnderGravity)
{
    ParticleSettings s = Quiet();
    s.speedMin = s.speedMax = 4.0f;
    s.coneAngle = 20.0f;
    s.lifetimeMin = s.lifetimeMax = 10.0f;
    const Vector3 origin{1, 2, 3};
    // Turned so that forward is world up, the way a splash is placed.
    ParticleSystem& p = Make(s, origin, EulerDegrees(-90, 0, 0));
    p.Emit(200);
    ASSERT_EQ(p.ParticleCount(), 200);
    for (const Particle& particle : p.Particles())
    {
        const float angle = glm::degrees(std::acos(glm::dot(glm::normalize(particle.velocity), Vectors::Up)));
        EXPECT_LE(angle, 20.01f);
        EXPECT_NEAR(glm::length(particle.velocity), 4.0f, 1e-4f);
    }
    // Gravity is turned on only after the launch velocities were checked, and it acts on particles
    // already in flight: half a second takes 9.81 * 0.5 = 4.905 off y and leaves x alone.
    p.MutableSettings().gravityModifier = 1.0f;
    const Vector3 before = p.Particles()[0].velocity;
    p.Simulate(0.5f);
    EXPECT_NEAR(p.Particles()[0].velocity.y, before.y - 9.81f * 0.5f, 1e-3f);
    EXPECT_NEAR(p.Particles()[0].velocity.x, before.x, 1e-5f);
}

TEST_F(ParticleSystemTest, ColourAndSizeRunOverLife)
{
    ParticleSettings s = Quiet();
    s.colorAtStart = {1, 0, 0, 1};
    s.colorAtEnd = {0, 0, 1, 0};
    s.sizeMin = s.sizeMax = 2.0f;
    s.sizeAtEnd = 0.5f;
    s.lifetimeMin = s.lifetimeMax = 2.0f;
    ParticleSystem& p = Make(s);
    p.Emit(1);
    // 0.5 s of a 2 s life is a quarter: red goes from 1 to 0.75, blue from 0 to 0.25, alpha from 1
    // to 0.75. sizeAtEnd is a factor on the particle's own size, 1 - 0.25 * 0.5 = 0.875 here.
    p.Simulate(0.5f);
    const Particle& particle = p.Particles()[0];
    EXPECT_EQ(p.ColorOf(particle), (Color{0.75f, 0.0f, 0.25f, 0.75f}));
    EXPECT_FLOAT_EQ(p.SizeOf(particle), 2.0f * 0.875f);
}

TEST_F(ParticleSystemTest, RespectsTheCapAndPlaysChildrenAndOnAwake)
{
    ParticleSettings s = Quiet();
    s.maxParticles = 30;
    ParticleSystem& parent = Make(s);
    parent.Emit(100);
    EXPECT_EQ(parent.ParticleCount(), 30);

    GameObject& child = GameObject::Create("Child", &parent.GetTransform());
    // The child does not start by itself, so its playing and stopping can only come from the
    // parent's calls.
    ParticleSystem& childSystem = child.AddComponent<ParticleSystem>(Quiet());
    parent.Play(true);
    EXPECT_TRUE(childSystem.IsPlaying());
    parent.Stop(true);
    EXPECT_FALSE(childSystem.IsPlaying());

    // Default settings rather than Quiet, so that the system starts on its own; 5 frames of 0.02 s
    // at 100 per second give 10 particles.
    ParticleSettings awake;
    awake.rateOverTime = 100.0f;
    ParticleSystem& automatic = Make(awake);
    EXPECT_TRUE(automatic.IsPlaying());
    RunFrames(5); // Update simulates with the frame time (0.02 s)
    EXPECT_NEAR(automatic.ParticleCount(), 10, 1);
}

TEST_F(ParticleSystemTest, SameSeedSameParticles)
{
    ParticleSettings s = Quiet();
    // Speed and radius get wide ranges so that there is something random to differ in; the
    // comparison is exact, with no tolerance.
    s.speedMin = 1.0f;
    s.speedMax = 9.0f;
    s.shapeRadius = 2.0f;
    ParticleSystem& a = Make(s);
    ParticleSystem& b = Make(s);
    a.Emit(10);
    b.Emit(10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(a.Particles()[i].velocity, b.Particles()[i].velocity);
        EXPECT_EQ(a.Particles()[i].position, b.Particles()[i].position);
    }
}

} // namespace

namespace
{

// Where nothing is drawn, systems keep their clock but make no particles.
TEST_F(ParticleSystemTest, HiddenParticlesKeepTheClockAndMakeNone)
{
    ParticleSettings s = Quiet();
    s.bursts = {{0.0f, 20}};
    s.rateOverTime = 30.0f;
    s.duration = 1.0f;
    s.looping = false;
    s.lifetimeMin = s.lifetimeMax = 0.2f;
    ParticleSystem& hidden = Make(s);
    // The switch is static and holds for all systems, so it must be turned back on before the test
    // ends or later tests would find no particles. The checks in between are EXPECTs, which do not
    // return early on failure.
    ParticleSystem::SetParticlesShown(false);
    hidden.Play();
    hidden.Simulate(0.5f);
    EXPECT_EQ(hidden.ParticleCount(), 0);
    EXPECT_TRUE(hidden.IsPlaying()) << "the cycle runs on";
    hidden.Simulate(0.7f);
    EXPECT_FALSE(hidden.IsPlaying()) << "and ends when its time is up";
    // Shown again, the same settings make particles as before.
    ParticleSystem::SetParticlesShown(true);
    // Play starts a new cycle, so the burst at time 0 fires again; at 0.1 s its 20 particles are
    // within their 0.2 s life, and the rate may add a few more.
    hidden.Play();
    hidden.Simulate(0.1f);
    EXPECT_GE(hidden.ParticleCount(), 20);
}

} // namespace
