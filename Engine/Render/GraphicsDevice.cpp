/*
 * Answers questions about the current GL context and manages shader programs made in it. The
 * context generation ties the two together: 0 means no context, and a ShaderProgram remembers the
 * generation it was built in, so after a context change it counts as invalid and must be built
 * again. Build drops the old program, compiles both stages, links them and stores the handle last.
 * Use and Uniform do not check the handle, so callers ask IsValid first.
 */
#include "Engine/Render/GraphicsDevice.h"

#include "Engine/Core/Log.h"
#include "Engine/Platform/SdlBackend.h"

#include <epoxy/gl.h>

#include <vector>

namespace Engine
{
namespace
{

constexpr const char* TAG = "[Render] ";

// Returns 0 on failure, a value GL never gives to a real shader, with the log already written.
unsigned CompileStage(GLenum stage, const std::string& source)
{
    const unsigned shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so the text is terminated even when the driver reports an
        // empty log.
        std::vector<char> message(static_cast<size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, length, nullptr, message.data());
        Log::Error(std::string(TAG) + "shader does not compile: " + message.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

bool GraphicsDevice::IsAvailable() noexcept
{
    return SdlBackend::ContextGeneration() != 0;
}

uint64_t GraphicsDevice::Generation() noexcept
{
    return SdlBackend::ContextGeneration();
}

bool GraphicsDevice::IsSoftware() noexcept
{
    // Asked once per context: the renderer string does not change while it lives.
    static uint64_t askedIn = 0;
    static bool software = false;
    const uint64_t generation = Generation();
    if (generation == 0)
        return false;
    // Generation 0 has returned above, so the initial askedIn of 0 makes the first real context
    // ask.
    if (askedIn != generation)
    {
        askedIn = generation;
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // A null answer becomes an empty name, which counts as not software.
        const std::string renderer = name ? name : "";
        software =
            renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
    }
    return software;
}

const char* GraphicsDevice::ShaderHeader() noexcept
{
    // GLSL wants the version line before any other code, hence the header's place in front of the
    // defines. ES fragment shaders have no default float precision, so it is stated here.
    if (SdlBackend::CurrentFlavour() == GLFlavour::ES30)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    return "#version 330 core\n";
}

ShaderProgram::~ShaderProgram()
{
    Release();
}

void ShaderProgram::Release() noexcept
{
    // A program of a lost context went with it, and its number may now belong to a program of the
    // new one, so the delete is skipped and only the fields are cleared.
    if (m_program && m_generation == GraphicsDevice::Generation())
        glDeleteProgram(m_program);
    m_program = 0;
    m_generation = 0;
}

bool ShaderProgram::Build(const std::string& vertexSource, const std::string& fragmentSource,
                          const std::string& defines)
{
    // Released before anything can fail, so a failed rebuild leaves the object invalid and not on
    // its old program.
    Release();
    if (!GraphicsDevice::IsAvailable())
        return false;
    const std::string prefix = std::string(GraphicsDevice::ShaderHeader()) + defines + "\n";
    const unsigned vs = CompileStage(GL_VERTEX_SHADER, prefix + vertexSource);
    // Compiled even when the vertex stage failed, so one attempt logs the errors of both.
    const unsigned fs = CompileStage(GL_FRAGMENT_SHADER, prefix + fragmentSource);
    if (!vs || !fs)
    {
        // GL ignores a delete of 0, so the stage that failed needs no test.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    const unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char message[1024] = {};
        glGetProgramInfoLog(program, sizeof message, nullptr, message);
        Log::Error(std::string(TAG) + "shader does not link: " + message);
        glDeleteProgram(program);
        return false;
    }
    m_program = program;
    m_generation = GraphicsDevice::Generation();
    return true;
}

bool ShaderProgram::IsValid() const noexcept
{
    return m_program != 0 && m_generation == GraphicsDevice::Generation();
}

void ShaderProgram::Use() const
{
    glUseProgram(m_program);
}

int ShaderProgram::Uniform(const char* name) const
{
    return glGetUniformLocation(m_program, name);
}

} // namespace Engine
