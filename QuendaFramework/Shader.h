// Shader programs built from text files, and the builder that compiles and links them.
// The game's two programs (the main one and the circle one) are engine-wide.
#pragma once

#include "QuendaFramework/GL.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quenda {

class ShaderProgram {
  public:
    ShaderProgram() = default;
    explicit ShaderProgram(GLuint name) : program(name) {}
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // The stored location of a registered uniform, or -1.
    GLint getUniformLocation(const std::string& name) const;

    GLuint program = 0;
    std::map<std::string, GLint> uniforms;
};

class ShaderBuilder {
  public:
    bool setVertexShader(const std::string& path);
    bool setFragmentShader(const std::string& path);
    void addAttribute(const std::string& name, GLint location);
    void addUniform(const std::string& name);
    // The linked program, or null (with the reason printed).
    std::unique_ptr<ShaderProgram> build();
    bool compileShader(GLenum type, const std::string& path, GLuint& name);

    std::vector<GLint> attributeLocations;
    std::vector<std::string> attributeNames;
    std::vector<std::string> uniformNames;
    std::string vertexPath, fragmentPath;
    bool vertexLoaded = false, fragmentLoaded = false;
};

// The main sprite program and the circle program; never null once the game has begun
// (an empty program stands in for one that failed).
extern std::unique_ptr<ShaderProgram> megashader;
extern std::unique_ptr<ShaderProgram> circleShader;

// Builds one of the game's programs from its two files with the standard attributes
// ("position" 0, "color" 2, "texcoord0" 3) and the uniform "supermatrix".
std::unique_ptr<ShaderProgram> buildGameShader(const std::string& vertexPath, const std::string& fragmentPath,
                                               const char* nullMessage);

} // namespace Quenda
