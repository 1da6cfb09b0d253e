#include "Engine/Core/World.h"
#include "tests/Support/TestWorld.h"

#include <string>
#include <vector>

using namespace Engine;

namespace
{

std::vector<std::string> g_calls;

class Recorder : public Component
{
public:
    explicit Recorder(std::string tag = "r") : m_tag(std::move(tag)) {}
    void Awake() override { g_calls.push_back(m_tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(m_tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(m_tag + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(m_tag + ".FixedUpdate"); }
    void Update() override { g_calls.push_back(m_tag + ".Update"); }
    void LateUpdate() override { g_calls.push_back(m_tag + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(m_tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(m_tag + ".OnDestroy"); }

private:
    std::string m_tag;
};

class LifecycleTest : public Testing::WorldTest
{
protected:
    LifecycleTest() { g_calls.clear(); }
};

TEST_F(LifecycleTest, OneFrameRunsHooksInOrder)
{
    GameObject::Create("a").AddComponent<Recorder>("a");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    g_calls.clear();
    RunFrames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

} // namespace
