// OpenGL version reading and the vertex-array cache.
#include "QuendaFramework/GL.h"

#include <cstdlib>

namespace Quenda {

GLuint boundVertexArray = 0;
// A value of zero or less means glVersionNumber reads the real GL_VERSION string.
static double forcedVersion = 0.0;

double glVersionNumber() {
    if (forcedVersion > 0.0) return forcedVersion;
    const GLubyte* text = glGetString(GL_VERSION);
    if (!text) return 0.0;
    // atof takes only the leading number, so "4.6.0 ..." gives 4.6. A null string, as with no
    // current context, gives 0.0.
    return std::atof(reinterpret_cast<const char*>(text));
}

void forceGLVersion(double version) { forcedVersion = version; }

void bindVertexArray(GLuint name) {
    // The cache is right only while every bind goes through here; a direct glBindVertexArray call
    // makes later skips wrong.
    if (name == boundVertexArray) return;
    glBindVertexArray(name);
    boundVertexArray = name;
}

void forgetVertexArray(GLuint name) {
    // Name 0 is ignored. Unbinding resets the cache so a recycled name is not mistaken for the
    // bound one.
    if (name != 0 && name == boundVertexArray) {
        glBindVertexArray(0);
        boundVertexArray = 0;
    }
}

} // namespace Quenda
