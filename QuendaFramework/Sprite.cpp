// Sprite drawing in both pipelines. Both place the same rectangle: size W*Sx x H*Sy whose point
// (Ox*Sx, Oy*Sy) lies at the position plus the view offset, in the renderer's logical space.
#include "QuendaFramework/Sprite.h"

#include "QuendaFramework/Renderer.h"
#include "QuendaFramework/Shader.h"
#include "QuendaFramework/Texture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Quenda {

// Added to a sprite's position in both pipelines: in computeCorners and in the shader block.
int32_t viewOffsetX = 0, viewOffsetY = 0;

// Edges are inclusive: a box at x with width w covers x to x + w - 1. For example, a at 0 with
// width 10 ends at 9, so b starting at 10 does not overlap it. Boxes sharing one pixel do overlap.
bool boxesOverlap(const BoundingBox& a, const BoundingBox& b) {
    int32_t aLeft = a.x + a.offX, aTop = a.y + a.offY;
    int32_t aRight = aLeft + a.w - 1, aBottom = aTop + a.h - 1;
    int32_t bLeft = b.x + b.offX, bTop = b.y + b.offY;
    int32_t bRight = bLeft + b.w - 1, bBottom = bTop + b.h - 1;
    return !(aTop > bBottom || aLeft > bRight || aRight < bLeft || aBottom < bTop);
}

// Four corners as xyz, in strip order: (0,0), (1,0), (0,1), (1,1).
static const float kUnitQuad[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};

Sprite::Sprite(Renderer* r) : renderer(r) {
    // Shaders are used when GL is at least 2.0 or the renderer asks for pipeline 2. The uniform
    // location is looked up once here; without megashader it keeps its default.
    shaderMode = glVersionNumber() >= 2.0 || (r && r->pipeline == 2);
    if (shaderMode && megashader) uniformLocation = megashader->getUniformLocation("supermatrix");
    std::memcpy(corners, kUnitQuad, sizeof corners);
    for (float& c : vertexColors) c = 1.0f;
    std::memset(vertexColorBytes, 255, sizeof vertexColorBytes);
    // Creates instance 0, and in shader mode its vertex array and buffer.
    setInstanceCount(1);
}

Sprite::~Sprite() {
    // A null glDeleteBuffers means GL functions were never loaded, so no GL calls are made.
    if (!shaderMode || !glDeleteBuffers) return;
    for (GLuint va : vertexArrays) forgetVertexArray(va);
    if (!vertexArrays.empty()) glDeleteVertexArrays(static_cast<GLsizei>(vertexArrays.size()), vertexArrays.data());
    if (!vertexBuffers.empty()) glDeleteBuffers(static_cast<GLsizei>(vertexBuffers.size()), vertexBuffers.data());
}

// Per-instance arrays. New instances get texDirty 1 so their coordinates are computed on first
// draw, with 8 texture floats each.
void Sprite::setInstanceCount(uint32_t n) {
    uint32_t old = instanceCount;
    texU.resize(n, 0.0f);
    texV.resize(n, 0.0f);
    texW.resize(n, 0.0f);
    texH.resize(n, 0.0f);
    texDirty.resize(n, 1);
    texCoords.resize(static_cast<std::size_t>(n) * 8, 0.0f);
    if (shaderMode) {
        // Each new instance gets its own vertex array and buffer. Position (3 floats at byte 0),
        // color (4 at 12) and texcoord (2 at 28) use locations 0, 2 and 3, the same ones
        // buildGameShader binds.
        if (n > old) {
            vertexArrays.resize(n, 0);
            vertexBuffers.resize(n, 0);
            for (uint32_t i = old; i < n; ++i) {
                glGenVertexArrays(1, &vertexArrays[i]);
                bindVertexArray(vertexArrays[i]);
                glGenBuffers(1, &vertexBuffers[i]);
                glBindBuffer(GL_ARRAY_BUFFER, vertexBuffers[i]);
                // The buffer starts with whatever staging currently holds; uploadVertices refills
                // it later.
                glBufferData(GL_ARRAY_BUFFER, sizeof staging, staging, GL_DYNAMIC_DRAW);
                glEnableVertexAttribArray(0);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
                glEnableVertexAttribArray(2);
                glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
                glEnableVertexAttribArray(3);
                glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(28));
                bindVertexArray(0);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        } else if (n < old) {
            for (uint32_t i = n; i < old; ++i) forgetVertexArray(vertexArrays[i]);
            glDeleteBuffers(static_cast<GLsizei>(old - n), &vertexBuffers[n]);
            glDeleteVertexArrays(static_cast<GLsizei>(old - n), &vertexArrays[n]);
            vertexArrays.resize(n);
            vertexBuffers.resize(n);
        }
    }
    instanceCount = n;
}

// Wraps both ways. With 4 instances, -1 gives 3 and 5 gives 1.
void Sprite::setCurrentInstance(int32_t i) {
    if (instanceCount == 0) return;
    int32_t count = static_cast<int32_t>(instanceCount);
    int32_t r = i % count;
    if (r < 0) r += count;
    currentInstance = static_cast<uint32_t>(r);
}

// V is measured from the top and turned into 1 - v. For example, u 0.25, w 0.25, v 0, h 0.5 with
// no flip gives left 0.25, right 0.5, top 1 and bottom 0.5. The corner order matches the corners
// array.
void Sprite::computeTexCoords(uint32_t i) {
    float u = texU[i], v = texV[i], w = texW[i], h = texH[i];
    float left = flipX ? u + w : u;
    float right = flipX ? u : u + w;
    float top = flipY ? 1.0f - (v + h) : 1.0f - v;
    float bottom = flipY ? 1.0f - v : 1.0f - (v + h);
    float* t = &texCoords[static_cast<std::size_t>(i) * 8];
    t[0] = left, t[1] = top;
    t[2] = right, t[3] = top;
    t[4] = left, t[5] = bottom;
    t[6] = right, t[7] = bottom;
}

// Maps logical pixels to clip space from -1 to 1, with y pointing down. For example, with a
// logical width of 800, x 400, origin 0, scale 1 and width 32, left is 0 and right is 0.08.
void Sprite::computeCorners() {
    float px = x + static_cast<float>(viewOffsetX), py = y + static_cast<float>(viewOffsetY);
    float vw = static_cast<float>(renderer->viewport.logicalWidth);
    float vh = static_cast<float>(renderer->viewport.logicalHeight);
    float left = (px - originX * scaleX) * 2.0f / vw - 1.0f;
    float right = (px + (width - originX) * scaleX) * 2.0f / vw - 1.0f;
    float top = 1.0f - (py - originY * scaleY) * 2.0f / vh;
    float bottom = 1.0f - (py + (height - originY) * scaleY) * 2.0f / vh;
    const float c[12] = {left, top, 0, right, top, 0, left, bottom, 0, right, bottom, 0};
    std::memcpy(corners, c, sizeof corners);
}

void Sprite::uploadVertices() {
    // Builds two triangles' worth of vertices from the four corners.
    static const int order[6] = {0, 1, 2, 1, 2, 3};
    const float* t = &texCoords[static_cast<std::size_t>(currentInstance) * 8];
    for (int k = 0; k < 6; ++k) {
        int c = order[k];
        staging[k] = Vertex{corners[c * 3],         corners[c * 3 + 1],     corners[c * 3 + 2],
                            vertexColors[c * 4],    vertexColors[c * 4 + 1], vertexColors[c * 4 + 2],
                            vertexColors[c * 4 + 3], t[c * 2],               t[c * 2 + 1]};
    }
    // Binds, refills and then unbinds, so later GL calls do not write into this sprite's buffer by
    // accident.
    bindVertexArray(vertexArrays[currentInstance]);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffers[currentInstance]);
    glBufferData(GL_ARRAY_BUFFER, sizeof staging, staging, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    bindVertexArray(0);
}

void Sprite::refresh(uint32_t what) {
    if (!shaderMode) return;
    if (what == REFRESH_POSITIONS)
        std::printf("THIS ISN'T NEEDED. YES!\n");
    else if (what == REFRESH_TEXCOORDS)
        computeTexCoords(currentInstance);
    else if (what == REFRESH_VERTICES)
        uploadVertices();
}

// With zero instances, currentInstance indexes empty arrays, so nothing is drawn.
void Sprite::draw() {
    if (instanceCount == 0) return;
    if (shaderMode) {
        bool any = false;
        if (positionsDirty) refresh(REFRESH_POSITIONS), any = true;
        if (texDirty[currentInstance]) refresh(REFRESH_TEXCOORDS), any = true;
        if (colorDirty) std::printf("color data was dirty!\n"), any = true;
        // Any dirty part re-uploads the whole vertex set of the current instance.
        if (any) refresh(REFRESH_VERTICES);
        colorDirty = false;
        texDirty[currentInstance] = 0;
        positionsDirty = false;

        // The shader receives position, origin, scale, size, logical size, alpha and color packed
        // as one 4x4 matrix. Positions and origin are cut to whole numbers first.
        block[0] = static_cast<float>(static_cast<int32_t>(x) + viewOffsetX);
        block[1] = static_cast<float>(static_cast<int32_t>(y) + viewOffsetY);
        block[2] = static_cast<float>(static_cast<int32_t>(originX));
        block[3] = static_cast<float>(static_cast<int32_t>(originY));
        block[4] = scaleX;
        block[5] = scaleY;
        block[6] = width;
        block[7] = height;
        block[8] = static_cast<float>(renderer->viewport.logicalWidth);
        block[9] = static_cast<float>(renderer->viewport.logicalHeight);
        block[11] = alpha;
        block[12] = colorR;
        block[13] = colorG;
        block[14] = colorB;
        block[15] = 1.0f;
        glUniformMatrix4fv(uniformLocation, 1, GL_FALSE, block);
        bindVertexArray(vertexArrays[currentInstance]);
        // The six vertices 0,1,2,1,2,3 drawn as a strip make the two triangles of the quad plus
        // degenerate ones in between.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 6);
        return;
    }
    std::printf("OPEN GL 1???\n");
    // Fixed-function drawing computes the corners on the CPU and passes client arrays directly.
    if (positionsDirty) computeCorners();
    if (texDirty[currentInstance]) computeTexCoords(currentInstance);
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, &texCoords[static_cast<std::size_t>(currentInstance) * 8]);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, vertexColorBytes);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Unpacks ARGB: 0x80FF0000 gives a 0x80, r 0xFF, g 0 and b 0.
void Sprite::setColor(uint32_t argb) {
    setColor(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
             static_cast<uint8_t>(argb >> 24));
}

void Sprite::setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Shaders keep floats from 0 to 1. Fixed-function copies the bytes to all four vertex colors.
    if (shaderMode) {
        colorR = r / 255.0f;
        colorG = g / 255.0f;
        colorB = b / 255.0f;
        colorA = a / 255.0f;
        return;
    }
    colorBytes[0] = r, colorBytes[1] = g, colorBytes[2] = b, colorBytes[3] = a;
    for (int c = 0; c < 4; ++c) std::memcpy(&vertexColorBytes[c * 4], colorBytes, 4);
}

uint32_t Sprite::getColor() {
    uint32_t r, g, b, a;
    if (shaderMode) {
        // Converts back by truncation, not rounding.
        r = static_cast<uint32_t>(colorR * 255.0f);
        g = static_cast<uint32_t>(colorG * 255.0f);
        b = static_cast<uint32_t>(colorB * 255.0f);
        a = static_cast<uint32_t>(colorA * 255.0f);
    } else {
        r = colorBytes[0], g = colorBytes[1], b = colorBytes[2], a = colorBytes[3];
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void Sprite::setPosition(float px, float py) {
    // Truncates toward zero: -1.7 becomes -1.
    x = std::trunc(px);
    y = std::trunc(py);
    markPositions();
}

// Pixel frames are divided by the texture size. Without a texture the divisor is 1, so raw pixel
// values are stored.
void Sprite::setFrame(uint32_t i, int32_t fx, int32_t fy, int32_t fw, int32_t fh) {
    double tw = texture ? static_cast<double>(texture->widthU) : 1.0;
    double th = texture ? static_cast<double>(texture->heightU) : 1.0;
    texU[i] = static_cast<float>(fx / tw);
    texV[i] = static_cast<float>(fy / th);
    texW[i] = static_cast<float>(fw / tw);
    texH[i] = static_cast<float>(fh / th);
    texDirty[i] = 1;
}

// Multiplies back by the texture size and truncates to whole pixels.
FrameRect Sprite::getFrame(uint32_t i) {
    double tw = texture ? static_cast<double>(texture->widthU) : 1.0;
    double th = texture ? static_cast<double>(texture->heightU) : 1.0;
    return FrameRect{static_cast<int32_t>(texU[i] * tw), static_cast<int32_t>(texV[i] * th),
                     static_cast<int32_t>(texW[i] * tw), static_cast<int32_t>(texH[i] * th)};
}

void Sprite::setTexCoords(uint32_t i, float u, float v, float w, float h) {
    texU[i] = u, texV[i] = v, texW[i] = w, texH[i] = h;
    texDirty[i] = 1;
}

// Inclusive bounds: left 2 and right 5 give a width of 4.
void Sprite::setBoundingBox(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    boxLeft = left;
    boxTop = top;
    boxWidth = right - left + 1;
    boxHeight = bottom - top + 1;
}

// Left and top become relative to the origin. Position fields are 0 for the caller to fill before
// boxesOverlap.
BoundingBox Sprite::getBoundingBox() {
    return BoundingBox{0, 0, static_cast<int32_t>(boxLeft - originX), static_cast<int32_t>(boxTop - originY), boxWidth,
                       boxHeight};
}

void Sprite::setAlpha(float a) {
    // Ignored in fixed-function mode, where getAlpha reports 0.
    if (shaderMode) alpha = a;
}

float Sprite::getAlpha() { return shaderMode ? alpha : 0.0f; }

} // namespace Quenda
