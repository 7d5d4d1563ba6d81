// OpenGL access for the engine: entry points through GLEW, the version number that picks the
// pipeline, and the engine-wide vertex-array bind cache.
#pragma once

#include <GL/glew.h>

namespace Quenda {

// The leading number of GL_VERSION (e.g. 4.5), or the forced value when one is set.
double glVersionNumber();
// Forces the version number seen by the engine (0 clears it). Used to run the fixed-function
// pipeline on a modern context.
void forceGLVersion(double version);

// Binds a vertex array only when it differs from the one bound last.
void bindVertexArray(GLuint name);
// Forgets a deleted vertex array so the cache does not go stale.
void forgetVertexArray(GLuint name);
extern GLuint boundVertexArray;

} // namespace Quenda
