// Rendering on real OpenGL: viewport flips, shader building and its failures, texture loading,
// and the two pipelines placing the same sprites on exactly the same pixels.
#include "QuendaFramework/GL.h"
#include "QuendaFramework/Program.h"
#include "QuendaFramework/Renderer.h"
#include "QuendaFramework/Shader.h"
#include "QuendaFramework/Sprite.h"
#include "QuendaFramework/Texture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Quenda;
using testing_support::TempDir;

namespace {

// Draws on a real OpenGL window and reads the pixels back. The fixture opens the window and a 320
// x 480 renderer. writePattern and kCases give a textured sprite set that drawCases pushes through
// any renderer. The last test draws the set with the shader renderer, then forces GL 1.5 and a
// fixed-function renderer, and requires the same colour on every pixel. The other tests check
// viewport placement, shader build failures, texture loading and sprite coordinates in shader
// mode.
class Render : public testing::Test {
  protected:
    void SetUp() override {
        window = testing_support::openGLWindow();
        renderer = std::make_unique<Renderer>(nullptr, 2);
        renderer->displayWidth = 320;
        renderer->displayHeight = 480;
        renderer->resetViewport();
    }
    // megashader, the forced GL version and boundVertexArray are shared globals; resetting them
    // keeps one test's choices out of the next.
    void TearDown() override {
        megashader.reset();
        forceGLVersion(0);
        boundVertexArray = 0;
    }
    std::vector<uint8_t> readBack() {
        std::vector<uint8_t> px(320 * 480 * 4);
        // glFinish waits for every draw to finish, and a pack alignment of 1 makes the rows fill
        // the buffer with no padding.
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL returns the rows bottom first.
        glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    std::unique_ptr<sf::Window> window;
    std::unique_ptr<Renderer> renderer;
};

// Builds the game shader from the asset files and hides its printed log.
std::unique_ptr<ShaderProgram> quietShader() {
    testing::internal::CaptureStdout();
    auto p = buildGameShader(ASSETS_DIR "/shaders/Shader.vsh", ASSETS_DIR "/shaders/Shader.fsh", "megashader is null");
    testing::internal::GetCapturedStdout();
    return p;
}

// A 64 x 64 texture whose every 8 x 8 cell has its own colour, and a transparent corner.
void writePattern(const std::string& path) {
    // Red rises with x and green with y in steps of 4, and blue is the xor of the cell indices
    // times 30; for pixel (10, 20) that is 40, 80 and (1 ^ 2) * 30 = 90.
    std::vector<uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &px[(y * 64 + x) * 4];
            p[0] = static_cast<uint8_t>(x * 4);
            p[1] = static_cast<uint8_t>(y * 4);
            p[2] = static_cast<uint8_t>(((x / 8) ^ (y / 8)) * 30);
            p[3] = (x < 4 && y < 4) ? 0 : 255;
        }
    testing_support::writePng(path, 64, 64, px);
}

struct SpriteCase {
    int fx, fy, fw, fh;
    float x, y, ox, oy, sx, sy;
    bool flipX, flipY;
    uint32_t colour;
};
// The cases cover a plain frame, an offset frame flipped on x, an origin with double scale and a
// tint, a sprite at the far corner (319, 479), a wide triple-scaled frame flipped both ways, and
// one starting left of the screen.
const SpriteCase kCases[] = {
    {0, 0, 10, 10, 0, 0, 0, 0, 1, 1, false, false, 0xFFFFFFFF},
    {8, 16, 16, 8, 40, 30, 0, 0, 1, 1, true, false, 0xFFFFFFFF},
    {0, 0, 32, 32, 100, 100, 16, 16, 2, 2, false, true, 0xFF80FF40},
    {24, 8, 10, 10, 319, 479, 5, 5, 1, 1, false, false, 0xFFFFFFFF},
    {0, 32, 64, 32, 160, 400, 32, 0, 3, 1, true, true, 0xFFFFFFFF},
    {4, 4, 20, 20, -5, 200, 0, 0, 1, 2, false, false, 0xFF0000FF},
};

void drawCases(Renderer& renderer, Texture& texture) {
    for (const SpriteCase& c : kCases) {
        // Each case gets a fresh sprite so no setting carries over, and the size equals the frame,
        // so only the scale changes the drawn size.
        Sprite s(&renderer);
        s.setTexture(&texture);
        s.setFrame(0, c.fx, c.fy, c.fw, c.fh);
        s.setSize(static_cast<float>(c.fw), static_cast<float>(c.fh));
        s.setPosition(c.x, c.y);
        s.setOrigin(c.ox, c.oy);
        s.setScale(c.sx, c.sy);
        s.setFlipX(c.flipX);
        s.setFlipY(c.flipY);
        s.setColor(c.colour);
        s.draw();
    }
}

} // namespace

TEST_F(Render, ViewportFlipsY) {
    GLint v[4], sc[4];
    // setViewport takes a top-left rectangle plus the logical size, and GL's y becomes display
    // height - y - height.
    renderer->setViewport(0, 0, 320, 480, 320, 480);
    glGetIntegerv(GL_VIEWPORT, v);
    glGetIntegerv(GL_SCISSOR_BOX, sc);
    EXPECT_EQ(std::vector<GLint>(v, v + 4), (std::vector<GLint>{0, 0, 320, 480}));
    EXPECT_EQ(std::vector<GLint>(sc, sc + 4), (std::vector<GLint>{0, 0, 320, 480}));
    renderer->displayWidth = 768;
    renderer->displayHeight = 1024;
    // On a 1024-high display, 64, 0, 640, 960 gives GL y = 1024 - 0 - 960 = 64.
    renderer->setViewport(64, 0, 640, 960, 320, 480);
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(std::vector<GLint>(v, v + 4), (std::vector<GLint>{64, 64, 640, 960}));
    EXPECT_EQ(renderer->viewport.logicalWidth, 320);
    RenderTarget target{600};
    renderer->renderTarget = &target;
    // With a render target, its height of 600 replaces the display height: 600 - 100 - 10 = 490.
    renderer->setViewport(0, 10, 100, 100, 100, 100);
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[1], 600 - 100 - 10);
}

TEST_F(Render, ShaderBuildsAndReportsFailures) {
    auto program = quietShader();
    ASSERT_NE(program->program, 0u);
    EXPECT_GE(program->getUniformLocation("supermatrix"), 0);
    // An unknown uniform name gives -1.
    EXPECT_EQ(program->getUniformLocation("never"), -1);

    TempDir tmp;
    testing_support::writeFile(tmp.path("bad.vsh"), "#version 120\nvoid main() { this is not glsl }\n");
    testing::internal::CaptureStdout();
    // Missing files only print load failures; the builder still links a program from neither file
    // and reports success.
    auto missing = buildGameShader(tmp.path("none.vsh"), tmp.path("none.fsh"), "megashader is null");
    // A broken vertex shader prints the compile log and the given label, and yields program 0.
    auto broken = buildGameShader(tmp.path("bad.vsh"), ASSETS_DIR "/shaders/Shader.fsh", "circleShader is null");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed to load vertex shader: " + tmp.path("none.vsh")), std::string::npos);
    EXPECT_NE(out.find("Failed to load fragment shader: " + tmp.path("none.fsh")), std::string::npos);
    EXPECT_NE(out.find("Shader compile log:\n"), std::string::npos);
    EXPECT_NE(out.find("Vertex shader failed to compile.\ncircleShader is nullprogram is 0\n"), std::string::npos);
    EXPECT_EQ(broken->program, 0u);
    // With neither file the builder links an empty program.
    EXPECT_NE(missing->program, 0u);
    EXPECT_NE(out.find("Shaders are A-OK!\n"), std::string::npos);

    // Under a forced GL 1.4 the builder refuses and returns null.
    forceGLVersion(1.4);
    testing::internal::CaptureStdout();
    ShaderBuilder old;
    EXPECT_EQ(old.build(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Shaders require OpenGL 2.0 or higher to run. Currently running 1.400000\n");
}

TEST_F(Render, TextureLoadsOnceAndFlipsRows) {
    TempDir tmp;
    writePattern(tmp.path("p.png"));
    Texture t;
    ASSERT_TRUE(t.loadTexture(tmp.path("p.png")));
    EXPECT_EQ(t.width, 64);
    EXPECT_EQ(t.heightU, 64u);
    // Row 0 in memory is the image's last row.
    EXPECT_EQ(t.pixels[1], 63 * 4);
    // Once a texture is loaded, later loads are ignored and report success.
    EXPECT_TRUE(t.loadTexture("anything else"));

    testing_support::writeFile(tmp.path("bad.png"), "\x89PNG\r\n\x1a\n garbage");
    Texture bad;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bad.loadTexture(tmp.path("bad.png")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error loading file: " + tmp.path("bad.png") + "\n");
    // After a failed load the texture still counts as loaded, with a width of 1.
    EXPECT_TRUE(bad.loadTexture(tmp.path("bad.png")));
    EXPECT_EQ(bad.widthU, 1u);
}

TEST_F(Render, ShaderModeColourAndFlipCoordinates) {
    // While megashader is set, a new sprite starts in shader mode.
    megashader = quietShader();
    Texture t;
    t.widthU = t.heightU = 1024;
    Sprite s(renderer.get());
    ASSERT_TRUE(s.shaderMode);
    s.setTexture(&t);
    s.setColor(0x80FF0000u);
    EXPECT_EQ(s.getColor(), 0x80FF0000u);
    s.setAlpha(0.25f);
    EXPECT_EQ(s.getAlpha(), 0.25f);
    s.setTexCoords(0, 0.25f, 0.0f, 0.25f, 0.5f);
    // Flipping x swaps the two horizontal coordinates of instance 0, so 0.5 comes first and 0.25
    // third.
    s.setFlipX(true);
    s.refresh(Sprite::REFRESH_TEXCOORDS);
    EXPECT_FLOAT_EQ(s.instanceTexCoords(0)[0], 0.5f);
    EXPECT_FLOAT_EQ(s.instanceTexCoords(0)[2], 0.25f);
    testing::internal::CaptureStdout();
    // Positions need no refresh in shader mode; the call only prints.
    s.refresh(Sprite::REFRESH_POSITIONS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "THIS ISN'T NEEDED. YES!\n");
    // More instances, then fewer: every kept instance still draws without GL errors.
    s.setInstanceCount(5);
    s.setInstanceCount(2);
    s.setCurrentInstance(1);
    // The shader program is bound for the draw of instance 1, so glGetError reflects that draw.
    glUseProgram(megashader->program);
    s.draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Render, BothPipelinesPlaceTheSamePixels) {
    TempDir tmp;
    writePattern(tmp.path("p.png"));
    Texture texture;
    ASSERT_TRUE(texture.loadTexture(tmp.path("p.png")));
    megashader = quietShader();

    // Clearing to (0.1, 0.2, 0.3) gives red 25 and green 51 in bytes; any pixel with other values
    // counts as drawn.
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(megashader->program);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    drawCases(*renderer, texture);
    std::vector<uint8_t> shader = readBack();

    // For the fixed-function run, GL 1.5 is forced, a renderer is built with 1, and the shader
    // program, vertex array and buffer are unbound so nothing from the shader run is used.
    forceGLVersion(1.5);
    Renderer fixedRenderer(nullptr, 1);
    fixedRenderer.displayWidth = 320;
    fixedRenderer.displayHeight = 480;
    fixedRenderer.resetViewport();
    glUseProgram(0);
    bindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    testing::internal::CaptureStdout();
    drawCases(fixedRenderer, texture);
    std::string chatter = testing::internal::GetCapturedStdout();
    EXPECT_NE(chatter.find("OPEN GL 1???\n"), std::string::npos);
    std::vector<uint8_t> fixed = readBack();

    std::size_t differing = 0, drawn = 0;
    // Alpha is skipped; only the RGB bytes must agree.
    for (std::size_t i = 0; i < shader.size(); i += 4) {
        if (shader[i] != fixed[i] || shader[i + 1] != fixed[i + 1] || shader[i + 2] != fixed[i + 2]) ++differing;
        if (shader[i] != 25 || shader[i + 1] != 51) ++drawn;
    }
    EXPECT_GT(drawn, 5000u); // the sprites really drew something
    EXPECT_EQ(differing, 0u);
}
