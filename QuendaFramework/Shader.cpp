// Shader compilation and linking with the engine's console chatter.
#include "QuendaFramework/Shader.h"

#include <cstdio>
#include <vector>

namespace Quenda {

// These live for the whole process. Destroying them at static teardown runs ~ShaderProgram, which
// is why it checks that glDeleteProgram is loaded.
std::unique_ptr<ShaderProgram> megashader;
std::unique_ptr<ShaderProgram> circleShader;

ShaderProgram::~ShaderProgram() {
    // A context may already be gone at process end; glDeleteProgram then is not loaded.
    if (program && glDeleteProgram) glDeleteProgram(program);
}

// Only names given to addUniform before build are in the map. Any other name gives -1 even if the
// linked program has it. GL ignores uniform calls that use location -1.
GLint ShaderProgram::getUniformLocation(const std::string& name) const {
    auto it = uniforms.find(name);
    return it == uniforms.end() ? -1 : it->second;
}

// Only checks that the file can be opened, then closes it. The text itself is read later by
// compileShader.
static bool fileOpens(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Records a stage's path and whether its file opens; the stage is skipped by build otherwise.
static bool setStage(const char* kind, const std::string& path, std::string& storedPath, bool& loaded) {
    // The path is stored even when the file fails to open.
    storedPath = path;
    std::printf("%s SHADER PATH IS %s\n", kind, path.c_str());
    if (!fileOpens(path)) {
        // The first letter of kind picks the lowercase stage word used in the message.
        std::printf("Failed to load %s shader: %s\n", kind[0] == 'V' ? "vertex" : "fragment", path.c_str());
        return false;
    }
    // The flag is only ever set, never cleared. After one successful call, a later failing call
    // still replaces the stored path, and build compiles whatever path was stored last.
    loaded = true;
    std::printf("%s SHADER PATH IS %s\n", kind, path.c_str());
    return true;
}

bool ShaderBuilder::setVertexShader(const std::string& path) {
    return setStage("VERTEX", path, vertexPath, vertexLoaded);
}

bool ShaderBuilder::setFragmentShader(const std::string& path) {
    return setStage("FRAGMENT", path, fragmentPath, fragmentLoaded);
}

// These are parallel vectors: the name and location at the same index form one binding.
void ShaderBuilder::addAttribute(const std::string& name, GLint location) {
    attributeNames.push_back(name);
    attributeLocations.push_back(location);
}

// Locations are resolved only after a successful link in build.
void ShaderBuilder::addUniform(const std::string& name) { uniformNames.push_back(name); }

bool ShaderBuilder::compileShader(GLenum type, const std::string& path, GLuint& name) {
    if (type == GL_VERTEX_SHADER)
        std::printf("VERTEX SHADER PATH INSIDE compileShader() IS %s\n", path.c_str());
    else if (type == GL_FRAGMENT_SHADER)
        std::printf("FRAGMENT SHADER PATH INSIDE compileShader() IS %s\n", path.c_str());
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::printf("Failed to open file for reading. %s\n", path.c_str());
        return false;
    }
    // If the seek or tell fails, size stays 0 and an empty source string is compiled.
    long size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0) size = 0;
    std::fseek(file, 0, SEEK_SET);
    // The extra zeroed byte ends the text. glShaderSource with null lengths reads up to a NUL.
    // text[got] also ends a short read at the bytes actually read.
    std::vector<char> text(static_cast<std::size_t>(size) + 1, 0);
    std::size_t got = std::fread(text.data(), 1, static_cast<std::size_t>(size), file);
    text[got] = 0;
    std::fclose(file);

    name = glCreateShader(type);
    const char* source = text.data();
    glShaderSource(name, 1, &source, nullptr);
    glCompileShader(name);
    GLint logLength = 0;
    // The log is printed before the status check, so warnings from a successful compile show too.
    glGetShaderiv(name, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0) {
        std::vector<char> log(static_cast<std::size_t>(logLength) + 1, 0);
        glGetShaderInfoLog(name, logLength, nullptr, log.data());
        std::printf("Shader compile log:\n%s", log.data());
    }
    GLint status = 0;
    glGetShaderiv(name, GL_COMPILE_STATUS, &status);
    // The name is zeroed after deletion, so build's fail lambda does not delete this shader a
    // second time.
    if (status == 0) {
        glDeleteShader(name);
        name = 0;
        return false;
    }
    return true;
}

std::unique_ptr<ShaderProgram> ShaderBuilder::build() {
    // Below 2.0 no GL objects are created and the caller gets null.
    double version = glVersionNumber();
    if (version < 2.0) {
        std::printf("Shaders require OpenGL 2.0 or higher to run. Currently running %f\n", version);
        return nullptr;
    }
    std::printf("SHADERS\n");
    std::printf("BUILDING\n");
    GLuint program = glCreateProgram();
    std::printf("MUNCHIES\n");
    GLuint vertex = 0, fragment = 0;
    // Captures the shader names by reference, so it frees whichever stages have compiled so far.
    // For example, if the vertex stage compiled and the fragment stage failed, only the vertex
    // shader is deleted, because the fragment name is already 0.
    auto fail = [&](const char* message) -> std::unique_ptr<ShaderProgram> {
        std::printf("%s", message);
        // Nothing is left behind for a program that failed.
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        glDeleteProgram(program);
        return nullptr;
    };
    if (vertexLoaded) {
        std::printf("RIGHT BEFORE compileShader(), VERTEX SHADER PATH IS %s\n", vertexPath.c_str());
        if (!compileShader(GL_VERTEX_SHADER, vertexPath, vertex)) return fail("Vertex shader failed to compile.\n");
    }
    if (fragmentLoaded) {
        std::printf("RIGHT BEFORE compileShader(), FRAGMENT SHADER PATH IS %s\n", fragmentPath.c_str());
        if (!compileShader(GL_FRAGMENT_SHADER, fragmentPath, fragment))
            return fail("Fragment shader failed to compile.\n");
    }
    // A stage whose file did not open keeps name 0 and is not attached. The program may then link
    // with one stage only.
    if (vertex) glAttachShader(program, vertex);
    if (fragment) glAttachShader(program, fragment);
    // Attribute bindings take effect only at the next glLinkProgram, so they must come before it.
    // The lists are cleared afterwards, so a second build on the same builder binds nothing.
    // uniformNames is not cleared and carries over.
    for (std::size_t i = 0; i < attributeNames.size(); ++i)
        glBindAttribLocation(program, static_cast<GLuint>(attributeLocations[i]), attributeNames[i].c_str());
    attributeNames.clear();
    attributeLocations.clear();

    glLinkProgram(program);
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0) {
        std::vector<char> log(static_cast<std::size_t>(logLength) + 1, 0);
        glGetProgramInfoLog(program, logLength, nullptr, log.data());
        std::printf("Program link log:\n%s", log.data());
    }
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) return fail("Shaders failed to link.\n");

    // Once linked, the program keeps its code, so the shader objects can go.
    if (vertex) {
        glDetachShader(program, vertex);
        glDeleteShader(vertex);
    }
    if (fragment) {
        glDetachShader(program, fragment);
        glDeleteShader(fragment);
    }
    // The ShaderProgram now owns the name, and its destructor deletes it.
    auto result = std::make_unique<ShaderProgram>(program);
    for (const std::string& name : uniformNames) {
        // Names that the linked program lacks or has dropped are stored with location -1.
        GLint location = glGetUniformLocation(program, name.c_str());
        std::printf("builderAddUniform -> %i\n", location);
        result->uniforms.emplace(name, location);
    }
    std::printf("Shaders are A-OK!\n");
    return result;
}

// The results of the two setters are ignored. A file that does not open just leaves its stage out
// of the link.
std::unique_ptr<ShaderProgram> buildGameShader(const std::string& vertexPath, const std::string& fragmentPath,
                                               const char* nullMessage) {
    ShaderBuilder builder;
    builder.setVertexShader(vertexPath);
    builder.setFragmentShader(fragmentPath);
    builder.addAttribute("position", 0);
    builder.addAttribute("color", 2);
    builder.addAttribute("texcoord0", 3);
    builder.addUniform("supermatrix");
    std::unique_ptr<ShaderProgram> program = builder.build();
    // On failure the caller's message is printed and an empty ShaderProgram (program 0, no
    // uniforms) is returned. The caller never gets null, and its uniform lookups give -1.
    if (!program) {
        std::printf("%s", nullMessage);
        program = std::make_unique<ShaderProgram>();
    }
    std::printf("program is %i\n", static_cast<int>(program->program));
    return program;
}

} // namespace Quenda
