// Sprites: textured, tinted rectangles from the atlas in the renderer's logical space.
// One sprite carries many instances (texture rectangles); position, size, origin, scale,
// colour and flips are shared. Shader mode keeps one vertex array + buffer per instance and
// sends the placement as one 4x4 uniform per draw; fixed-function mode uses client arrays.
#pragma once

#include "QuendaFramework/GL.h"

#include <cstdint>
#include <vector>

namespace Quenda {

// Only pointers to Renderer and Texture appear here, so forward declarations are enough.
class Renderer;
class Texture;

// A collision box: the owner's position, then the box's offset from it and its size.
struct BoundingBox {
    int32_t x = 0, y = 0, offX = 0, offY = 0, w = 0, h = 0;
};

// Inclusive pixel boxes from (x + offX, y + offY) to (x + offX + w - 1, y + offY + h - 1).
bool boxesOverlap(const BoundingBox& a, const BoundingBox& b);

// A rectangle of the atlas in texture pixels, as handed to setFrame and returned by getFrame; the
// benchmark, for example, passes cells such as (10, 10, 10, 10).
struct FrameRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// The shader pipeline's vertex: position, colour, texture coordinate (36 bytes).
struct Vertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
// Nine floats with no padding, so the stride is 36, the colour starts at byte 12 and the texture
// coordinate at byte 28; any vertex attribute set-up built on those offsets depends on this
// layout.
static_assert(sizeof(Vertex) == 36, "vertex layout is fixed");

// Engine-wide offset added to every sprite's position (the room camera).
extern int32_t viewOffsetX, viewOffsetY;

// Every virtual here has an empty body returning zero, false, null or an all-zero struct, so a
// subclass overrides only what it supports and a caller holding a SpriteBase gets neutral values
// for the rest.
class SpriteBase {
  public:
    virtual ~SpriteBase() = default;
    virtual void draw() {}
    virtual void setInstanceCount(uint32_t) {}
    virtual uint32_t getInstanceCount() { return 0; }
    virtual void setCurrentInstance(int32_t) {}
    virtual uint32_t getCurrentInstance() { return 0; }
    virtual bool reservedQuery(int32_t) { return false; }
    virtual void refresh(uint32_t) {}
    virtual void setColor(uint32_t) {}
    virtual void setColor(uint8_t, uint8_t, uint8_t, uint8_t) {}
    virtual uint32_t getColor() { return 0; }
    virtual void setScaleX(float) {}
    virtual float getScaleX() { return 0.0f; }
    virtual void setScaleY(float) {}
    virtual float getScaleY() { return 0.0f; }
    virtual void setScale(float, float) {}
    virtual void setFlipX(bool) {}
    virtual bool getFlipX() { return false; }
    virtual void setFlipY(bool) {}
    virtual bool getFlipY() { return false; }
    virtual void setOriginX(float) {}
    virtual float getOriginX() { return 0.0f; }
    virtual void setOriginY(float) {}
    virtual float getOriginY() { return 0.0f; }
    virtual void setOrigin(float, float) {}
    virtual void setAngle(float) {}
    virtual float getAngle() { return 0.0f; }
    virtual void setX(float) {}
    virtual float getX() { return 0.0f; }
    virtual void setY(float) {}
    virtual float getY() { return 0.0f; }
    virtual void setPosition(float, float) {}
    virtual void setSize(float, float) {}
    virtual void setWidth(float) {}
    virtual float getWidth() { return 0.0f; }
    virtual void setHeight(float) {}
    virtual float getHeight() { return 0.0f; }
    virtual void setFrame(uint32_t, int32_t, int32_t, int32_t, int32_t) {}
    virtual void setFrameAlt(uint32_t, int32_t, int32_t, int32_t, int32_t) {}
    virtual FrameRect getFrame(uint32_t) { return FrameRect{}; }
    virtual void setTexCoords(uint32_t, float, float, float, float) {}
    virtual void setU(uint32_t, float) {}
    virtual float getU(uint32_t) { return 0.0f; }
    virtual void setV(uint32_t, float) {}
    virtual float getV(uint32_t) { return 0.0f; }
    virtual void setTexWidth(uint32_t, float) {}
    virtual float getTexWidth(uint32_t) { return 0.0f; }
    virtual void setTexHeight(uint32_t, float) {}
    virtual float getTexHeight(uint32_t) { return 0.0f; }
    virtual void setTexture(Texture*) {}
    virtual Texture* getTexture() { return nullptr; }
    virtual void setBoundingBox(int32_t, int32_t, int32_t, int32_t) {}
    virtual BoundingBox getBoundingBox() { return BoundingBox{}; }
    virtual void setAlpha(float) {}
    virtual float getAlpha() { return 0.0f; }
};

class Sprite : public SpriteBase {
  public:
    // Flag values for refresh(); 16, 256 and 4096 are distinct single bits, so they can be ORed
    // together in one call.
    enum Refresh : uint32_t { REFRESH_POSITIONS = 16, REFRESH_TEXCOORDS = 256, REFRESH_VERTICES = 4096 };

    explicit Sprite(Renderer* renderer);
    ~Sprite() override;
    // Copying is deleted: a copy would hold the same per-instance vertex array and buffer names
    // and the same texture and renderer pointers.
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    void draw() override;
    void setInstanceCount(uint32_t n) override;
    uint32_t getInstanceCount() override { return instanceCount; }
    void setCurrentInstance(int32_t i) override;
    uint32_t getCurrentInstance() override { return currentInstance; }
    bool reservedQuery(int32_t) override { return false; }
    void refresh(uint32_t what) override;
    void setColor(uint32_t argb) override;
    void setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
    uint32_t getColor() override;
    // These setters use the comma operator to store and then mark; in shader mode markPositions
    // leaves positionsDirty alone, because the placement goes out as a uniform on every draw.
    void setScaleX(float v) override { scaleX = v, markPositions(); }
    float getScaleX() override { return scaleX; }
    void setScaleY(float v) override { scaleY = v, markPositions(); }
    float getScaleY() override { return scaleY; }
    void setScale(float sx, float sy) override { scaleX = sx, scaleY = sy, markPositions(); }
    // Flipping marks every instance's texDirty rather than positionsDirty, and it does so in
    // shader mode too.
    void setFlipX(bool f) override { flipX = f, markAllInstances(); }
    bool getFlipX() override { return flipX; }
    void setFlipY(bool f) override { flipY = f, markAllInstances(); }
    bool getFlipY() override { return flipY; }
    void setOriginX(float v) override { originX = v, markPositions(); }
    float getOriginX() override { return originX; }
    void setOriginY(float v) override { originY = v, markPositions(); }
    float getOriginY() override { return originY; }
    void setOrigin(float ox, float oy) override { originX = ox, originY = oy, markPositions(); }
    void setAngle(float a) override { angle = a, markPositions(); }
    float getAngle() override { return angle; }
    void setX(float v) override { x = v, markPositions(); }
    float getX() override { return x; }
    void setY(float v) override { y = v, markPositions(); }
    float getY() override { return y; }
    void setPosition(float px, float py) override;
    void setSize(float w, float h) override { width = w, height = h, markPositions(); }
    void setWidth(float w) override { width = w, markPositions(); }
    float getWidth() override { return width; }
    void setHeight(float h) override { height = h, markPositions(); }
    float getHeight() override { return height; }
    void setFrame(uint32_t i, int32_t fx, int32_t fy, int32_t fw, int32_t fh) override;
    // Behaves exactly like setFrame in this class.
    void setFrameAlt(uint32_t i, int32_t fx, int32_t fy, int32_t fw, int32_t fh) override { setFrame(i, fx, fy, fw, fh); }
    FrameRect getFrame(uint32_t i) override;
    void setTexCoords(uint32_t i, float u, float v, float w, float h) override;
    // i is not checked against the size of texU or texDirty, so it must already be a valid
    // instance index; only that instance is marked for recomputation.
    void setU(uint32_t i, float v) override { texU[i] = v, texDirty[i] = 1; }
    float getU(uint32_t i) override { return texU[i]; }
    void setV(uint32_t i, float v) override { texV[i] = v, texDirty[i] = 1; }
    float getV(uint32_t i) override { return texV[i]; }
    void setTexWidth(uint32_t i, float v) override { texW[i] = v, texDirty[i] = 1; }
    float getTexWidth(uint32_t i) override { return texW[i]; }
    void setTexHeight(uint32_t i, float v) override { texH[i] = v, texDirty[i] = 1; }
    float getTexHeight(uint32_t i) override { return texH[i]; }
    // Only the pointer changes; no instance is marked dirty.
    void setTexture(Texture* t) override { texture = t; }
    Texture* getTexture() override { return texture; }
    void setBoundingBox(int32_t left, int32_t right, int32_t top, int32_t bottom) override;
    BoundingBox getBoundingBox() override;
    void setAlpha(float a) override;
    float getAlpha() override;

    // Texture coordinates of instance i for the four corners (8 floats), as last computed.
    const float* instanceTexCoords(uint32_t i) const { return &texCoords[i * 8]; }
    const float* parameters() const { return block; }

    // Chooses between the per-instance vertex arrays and buffers and the client arrays;
    // markPositions also reads it.
    bool shaderMode;
    // OpenGL returns -1 for an unknown uniform and silently ignores uniform calls given location
    // -1.
    GLint uniformLocation = -1;
    float alpha = 1.0f;

  private:
    void markPositions() {
        if (!shaderMode) positionsDirty = true;
    }
    void markAllInstances() {
        for (auto& d : texDirty) d = 1;
    }
    void computeTexCoords(uint32_t i);
    void computeCorners();
    void uploadVertices();

    // Sixteen floats, the size of one 4x4 matrix uniform; parameters() exposes it read-only.
    float block[16] = {};
    int32_t boxLeft = 0, boxTop = 0, boxWidth = 0, boxHeight = 0;
    Renderer* renderer;
    float x = 0.0f, y = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float width = 0.0f, height = 0.0f;
    float originX = 0.0f, originY = 0.0f;
    float angle = 0.0f;
    // The benchmark sets currentInstance before each draw to pick which of the instances is drawn.
    uint32_t currentInstance = 0, instanceCount = 0;
    Texture* texture = nullptr;
    // Per-instance texture rectangles, one entry per instance, indexed directly by the setU/getU
    // family.
    std::vector<float> texU, texV, texW, texH;
    bool flipX = false, flipY = false;
    bool positionsDirty = false, colorDirty = false;
    // Stored as uint8_t rather than bool because std::vector<bool> yields proxy values, which the
    // auto& loop in markAllInstances could not bind to.
    std::vector<uint8_t> texDirty;
    // Six vertices, enough for a quad drawn as two triangles: 6 x 36 = 216 bytes.
    Vertex staging[6] = {};
    std::vector<GLuint> vertexArrays, vertexBuffers;
    float corners[12];
    // Eight floats per instance, read through instanceTexCoords.
    std::vector<float> texCoords;
    float vertexColors[16];
    uint8_t vertexColorBytes[16];
    // The tint is kept both as floats and as bytes; both forms start at opaque white (1.0 and
    // 255).
    float colorR = 1.0f, colorG = 1.0f, colorB = 1.0f, colorA = 1.0f;
    uint8_t colorBytes[4] = {255, 255, 255, 255};
};

} // namespace Quenda
