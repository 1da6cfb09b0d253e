#pragma once
// Whether GL may be called right now, and which GL it is. Without a context (headless) the
// renderer does nothing; GPU handles remember the context generation they were made in so that
// a handle from a context that is gone is never deleted or used.

#include <cstdint>
#include <string>

namespace Engine
{

class GraphicsDevice
{
public:
    // A GL context made by the platform is alive and current.
    [[nodiscard]] static bool IsAvailable() noexcept;
    // Changes whenever a new context is made; 0 without one.
    [[nodiscard]] static uint64_t Generation() noexcept;
    // The current GL draws on the CPU (Mesa's llvmpipe or softpipe): it rasterizes only what
    // has been flushed, so handing work over early lets its threads start. False without a context.
    [[nodiscard]] static bool IsSoftware() noexcept;
    // The first lines of every shader: "#version 330 core" or "#version 300 es" plus precision.
    [[nodiscard]] static const char* ShaderHeader() noexcept;
};

// A linked vertex + fragment program. Sources are given without a version line; the
// device's header is put in front, followed by `defines`.
class ShaderProgram
{
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure logs the compiler's message and answers false.
    bool Build(const std::string& vertexSource, const std::string& fragmentSource,
               const std::string& defines = {});
    [[nodiscard]] bool IsValid() const noexcept;
    void Use() const;
    // -1 when the program has no such uniform (the compiler may drop unused ones).
    [[nodiscard]] int Uniform(const char* name) const;
    [[nodiscard]] unsigned Id() const noexcept { return m_program; }

private:
    void Release() noexcept;
    unsigned m_program = 0;
    uint64_t m_generation = 0;
};

} // namespace Engine
