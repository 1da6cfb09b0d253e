#pragma once
// A small scene builder for the physics tests: bodies and colliders placed in one call, and
// a component that records the contact callbacks it receives.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "tests/Support/TestWorld.h"

#include <string>
#include <vector>

namespace Testing
{

// Records "Enter:<other object>" style lines for every contact callback.
class ContactRecorder : public Engine::Component
{
public:
    void OnCollisionEnter(const Engine::Collision& c) override { Record("CollisionEnter", c); }
    void OnCollisionStay(const Engine::Collision& c) override { Record("CollisionStay", c); }
    void OnCollisionExit(const Engine::Collision& c) override { Record("CollisionExit", c); }
    void OnTriggerEnter(Engine::Collider& other) override { Record("TriggerEnter", other); }
    void OnTriggerStay(Engine::Collider& other) override { Record("TriggerStay", other); }
    void OnTriggerExit(Engine::Collider& other) override { Record("TriggerExit", other); }

    [[nodiscard]] int Count(const std::string& kind) const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.rfind(kind + ":", 0) == 0 ? 1 : 0;
        return n;
    }

    std::vector<std::string> lines;
    Engine::Collision lastCollision; // a copy: the callback's one is valid only during the call

private:
    void Record(const char* kind, const Engine::Collision& c)
    {
        lines.push_back(std::string(kind) + ":" + (c.gameObject ? c.gameObject->Name() : "<gone>"));
        lastCollision = c;
    }
    void Record(const char* kind, Engine::Collider& other)
    {
        lines.push_back(std::string(kind) + ":" + other.GetGameObject().Name());
    }
};

class PhysicsTest : public WorldTest
{
protected:
    Engine::PhysicsWorld& Physics() { return World().GetSystem<Engine::PhysicsWorld>(); }

    // A box object at `position`; with a body unless `mass` is 0.
    Engine::GameObject& Box(const std::string& name, const Engine::Vector3& position,
                            const Engine::Vector3& size = Engine::Vector3(1.0f), float mass = 1.0f)
    {
        Engine::GameObject& object = Engine::GameObject::Create(name);
        object.GetTransform().SetPosition(position);
        object.AddComponent<Engine::BoxCollider>(size);
        if (mass > 0.0f)
            object.AddComponent<Engine::Rigidbody>().SetMass(mass);
        return object;
    }

    // A static floor whose top is at y = 0.
    Engine::GameObject& Floor(const std::string& name = "floor")
    {
        return Box(name, {0.0f, -0.5f, 0.0f}, {50.0f, 1.0f, 50.0f}, 0.0f);
    }

    static Engine::Rigidbody& Body(Engine::GameObject& object)
    {
        return *object.GetComponent<Engine::Rigidbody>();
    }
};

} // namespace Testing
