#pragma once
// Object templates: functions registered under a resource path that build an object tree.
// `Instantiate` runs one and wakes the whole tree (Awake, OnEnable) before it returns.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"

#include <functional>
#include <string>
#include <string_view>

namespace Engine
{

using TemplateBuilder = std::function<void(GameObject& root)>;

// A registered template; cheap to copy (two pointers into the registry, whose entries stay
// where they are), so loading one in a frame allocates nothing.
class Template
{
public:
    Template() = default;
    Template(const std::string& path, const TemplateBuilder* builder) : m_path(&path), m_builder(builder) {}

    [[nodiscard]] bool IsValid() const noexcept { return m_builder != nullptr; }
    [[nodiscard]] explicit operator bool() const noexcept { return IsValid(); }
    [[nodiscard]] const std::string& Path() const noexcept;
    [[nodiscard]] const TemplateBuilder& Builder() const { return *m_builder; }

private:
    const std::string* m_path = nullptr; // the registry's key; null for an invalid template
    const TemplateBuilder* m_builder = nullptr;
};

class Templates
{
public:
    static void Register(std::string path, TemplateBuilder builder);
    // The template at `path`, or an invalid one.
    [[nodiscard]] static Template Load(std::string_view path);
    [[nodiscard]] static bool Exists(std::string_view path) { return Load(path).IsValid(); }
};

// The root's name is the template's last path element.
GameObject& Instantiate(const Template& objectTemplate, Transform* parent = nullptr);
GameObject& Instantiate(const Template& objectTemplate, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Instantiates and answers the root's component T (null when the template has none).
template <class T>
T* InstantiateAs(const Template& objectTemplate, const Vector3& position, const Quaternion& rotation,
                 Transform* parent = nullptr)
{
    return Instantiate(objectTemplate, position, rotation, parent).GetComponent<T>();
}

} // namespace Engine
