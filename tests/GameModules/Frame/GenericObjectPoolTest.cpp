/*
 * Checks a pool that hands out components built from a template. Get takes the oldest queued
 * instance or makes a new one, ReturnToPool deactivates an instance and queues it again, and
 * Prewarm fills the queue ahead of time. Instances are children of the pool's object, so the tests
 * count and reach them through its transform. Small pool types load a working template, one
 * without the component and one that was never registered.
 */
#include "GameModules/Frame/GenericObjectPool.h"

#include "Engine/Core/World.h"
#include "Engine/Scenes/Templates.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

using Engine::GameObject;

struct Spark final : Engine::Component
{
};

class SparkPool final : public Game::GenericObjectPool<Spark>
{
public:
    SparkPool() : GenericObjectPool(Engine::Templates::Load("Tests/Spark")) {}
};

class BrokenPool final : public Game::GenericObjectPool<Spark>
{
public:
    BrokenPool() : GenericObjectPool(Engine::Templates::Load("Tests/NoSpark")) {}
};

// Registered once: a Template keeps a pointer to its registered builder.
struct PoolTemplates
{
    PoolTemplates()
    {
        // This constructor runs for every test, while the registered templates stay, so the check
        // keeps the names from being registered again.
        if (!Engine::Templates::Exists("Tests/Spark"))
        {
            Engine::Templates::Register("Tests/Spark", [](GameObject& root) { root.AddComponent<Spark>(); });
            Engine::Templates::Register("Tests/NoSpark", [](GameObject&) {});
        }
    }
};

class MissingPool final : public Game::GenericObjectPool<Spark>
{
public:
    MissingPool() : GenericObjectPool(Engine::Templates::Load("Tests/Missing"), "Tests/Missing") {}
};

// PoolTemplates is a base class because bases are constructed before members: the templates must
// exist when m_pool loads its own.
class GenericObjectPoolTest : public Testing::WorldTest, private PoolTemplates
{
protected:
    // Away from the origin, so that an instance keeping its world position can be told from one
    // placed at its parent.
    GenericObjectPoolTest() { m_poolObject.GetTransform().SetPosition({5, 0, 0}); }
    GameObject& m_poolObject = GameObject::Create("pool");
    SparkPool& m_pool = m_poolObject.AddComponent<SparkPool>();
};

TEST_F(GenericObjectPoolTest, GetOnAnEmptyPoolMakesExactlyOneInactiveInstance)
{
    const size_t before = World().ObjectCount();
    Spark* spark = m_pool.Get();
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(World().ObjectCount(), before + 1);
    EXPECT_FALSE(spark->GetGameObject().IsActiveSelf());
    EXPECT_EQ(spark->GetTransform().Parent(), &m_poolObject.GetTransform());
    EXPECT_EQ(spark->GetTransform().Position(), Engine::Vectors::Zero); // world position kept
    EXPECT_EQ(m_pool.QueuedCount(), 0);
}

TEST_F(GenericObjectPoolTest, PrewarmFillsUpToTheCountAndGetHandsOutTheOldest)
{
    m_pool.Prewarm(3);
    m_pool.Prewarm(2);
    // The argument is a target, not an addition: after 3, asking for 2 adds nothing, where adding
    // would give 5.
    EXPECT_EQ(m_pool.QueuedCount(), 3);
    EXPECT_EQ(m_poolObject.GetTransform().ChildCount(), 3);
    Spark* first = m_poolObject.GetTransform().GetChild(0).GetGameObject().GetComponent<Spark>();
    EXPECT_EQ(m_pool.Get(), first);
}

TEST_F(GenericObjectPoolTest, ReturnedInstanceIsDeactivatedQueuedAndNeverQueuedTwice)
{
    Spark* spark = m_pool.Get();
    spark->GetGameObject().SetActive(true);
    m_pool.ReturnToPool(*spark);
    m_pool.ReturnToPool(*spark);
    EXPECT_FALSE(spark->GetGameObject().IsActiveSelf());
    EXPECT_EQ(m_pool.QueuedCount(), 1);
    // The second return is refused with a warning. Queued twice, the same instance could be handed
    // to two users.
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_EQ(m_pool.Get(), spark);
}

TEST_F(GenericObjectPoolTest, InstancesDestroyedWhileQueuedAreNotHandedOut)
{
    m_pool.Prewarm(2);
    // Destroys the oldest instance, the one Get would hand out next. Get has to skip it and take
    // the second, which leaves the queue empty.
    Engine::DestroyImmediate(m_poolObject.GetTransform().GetChild(0).GetGameObject());
    Spark* spark = m_pool.Get();
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(m_pool.QueuedCount(), 0);
}

TEST_F(GenericObjectPoolTest, TemplateWithoutTheComponentIsReported)
{
    auto& broken = GameObject::Create("broken").AddComponent<BrokenPool>();
    EXPECT_EQ(broken.Get(), nullptr);
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 1);
    // The object built for the failed request must not stay behind under the pool.
    EXPECT_EQ(broken.GetGameObject().GetTransform().ChildCount(), 0);
}

TEST_F(GenericObjectPoolTest, MissingTemplateIsReported)
{
    auto& missing = GameObject::Create("missing").AddComponent<MissingPool>();
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_TRUE(m_log.Contains("Tests/Missing"));
}

} // namespace
