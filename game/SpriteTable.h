// The one sprite table: every picture of the game as a sprite with its frames' rectangles in the
// 1024 x 1024 atlas, its origin and its collision box. Header-only and free of engine types, so the
// atlas tool (which paints the atlas image from it) and the game (which makes one engine sprite per
// row) read the same rows. Rows are in build order and row i describes SpriteId i.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace SpriteTable {

inline constexpr int atlasSize = 1024;
// The 16 colours of the game palette sit on this row, at x = paletteX + index; no sprite may cover them.
inline constexpr int paletteX = 512;
inline constexpr int paletteY = 512;
inline constexpr int paletteSize = 16;

enum class SpriteId : std::uint16_t {
    WhitePixel,
    Font8,
    Font,
    Tile1235,
    Tile1236,
    Tile1237,
    Tile1238,
    Tile1239,
    Tile123A,
    Tile123B,
    Tile123C,
    Tile123D,
    Tile1249,
    Tile124A,
    Tile124E,
    Tile124F,
    Escalator,
    WaterfallA,
    WaterfallOverlayA,
    WaterfallB,
    WaterfallOverlayB,
    LiquidC,
    LiquidD,
    GlitchBlock,
    GlitchOverlay,
    GlitchOverlay16,
    GlitchOverlay8,
    GlitchOverlay4,
    GlitchOverlay2,
    GlitchOverlay1,
    Glitch1,
    Glitch2,
    Glitch3,
    Glitch4,
    Glitch5,
    Glitch6,
    Glitch7,
    Glitch8,
    Glitch9,
    Player,
    Mine,
    Screen512x260,
    Screen512x64,
    Screen128x128,
    Screen256x32,
    Screen246x125,
    Screen270x136,
    Screen212x136,
    Hookshot,
    Rope,
    MagicRope,
    Magic,
    Door,
    Ferry,
    BoatMarker,
    Gate,
    MarkerGrid,
    HouseGrid,
    Pizza,
    PizzaBlock,
    PizzaPrize,
    PizzaMarker,
    PizzaTrail,
    PizzaSign,
    PizzaPattern,
    PizzaScreen,
    Ghost,
    GhostHold,
    GhostBit,
    LaserL,
    LaserR,
    LaserBit,
    BigExplosion,
    SmallExplosion,
    PastSelfBit,
    UploadSelfBit,
    UploadingBit,
    WhiteBlock,
    GhostBlast,
    Scientist1,
    Scientist2,
    Scientist3,
    Scientist4,
    ScientistK,
    EndScientist,
    EndScientistEnd,
    Telephone,
    FeedMe,
    WhatILike,
    LaFlower,
    YeahFlower,
    Scully,
    Computer,
    RedavBlock,
    Pointer,
    Checkbox,
    RedavAtlas,
    Count
};

inline constexpr std::size_t spriteCount = static_cast<std::size_t>(SpriteId::Count);

struct FramePos {
    std::int16_t x, y;
};

// Frame i of a grid-laid sprite sits at (x + (i mod columns) * frame width, y + (i div columns) * frame
// height).
struct GridRule {
    std::int16_t x, y, columns;
};

// Inclusive pixel bounds inside the frame, in the order the engine's setBoundingBox takes them.
struct CollisionBox {
    std::int16_t left, right, top, bottom;
};

struct SpriteDef {
    SpriteId id;
    std::string_view name; // also the sprite's name in the pixel-art sources
    std::int16_t frameCount;
    std::int16_t frameWidth, frameHeight;
    const FramePos* frameList; // frameCount explicit positions, or null to use grid
    GridRule grid;
    std::int16_t originX, originY;
    std::optional<CollisionBox> box;
};

// Atlas position of frame i (0 <= i < frameCount).
constexpr FramePos framePos(const SpriteDef& s, int i) {
    if (s.frameList) return s.frameList[i];
    int col = i % s.grid.columns, row = i / s.grid.columns;
    return {static_cast<std::int16_t>(s.grid.x + col * s.frameWidth),
            static_cast<std::int16_t>(s.grid.y + row * s.frameHeight)};
}

namespace detail {
inline constexpr FramePos escalator[] = {{10, 40}, {20, 40}, {30, 40}};
inline constexpr FramePos waterfallA[] = {{140, 170}, {150, 170}, {170, 170}};
inline constexpr FramePos waterfallOverlayA[] = {{250, 160}, {260, 160}};
inline constexpr FramePos waterfallB[] = {{180, 160}, {190, 160}, {200, 160}};
inline constexpr FramePos waterfallOverlayB[] = {{270, 160}, {280, 160}};
inline constexpr FramePos liquidC[] = {{110, 170}, {120, 170}, {130, 170}};
inline constexpr FramePos liquidD[] = {{150, 160}, {160, 160}, {170, 160}};
inline constexpr FramePos player[] = {{100, 160}, {110, 160}};
inline constexpr FramePos mine[] = {{60, 0}, {70, 0}, {80, 0}};

constexpr std::optional<CollisionBox> noBox = std::nullopt;

// One frame at (x, y).
constexpr SpriteDef single(SpriteId id, std::string_view name, int x, int y, int w = 10, int h = 10,
                           std::optional<CollisionBox> box = noBox, int ox = 0, int oy = 0) {
    return {id,
            name,
            1,
            static_cast<std::int16_t>(w),
            static_cast<std::int16_t>(h),
            nullptr,
            {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1},
            static_cast<std::int16_t>(ox),
            static_cast<std::int16_t>(oy),
            box};
}

// n frames of w x h laid out on a grid of `columns` starting at (x, y).
constexpr SpriteDef grid(SpriteId id, std::string_view name, int n, int x, int y, int columns, int w = 10,
                         int h = 10, std::optional<CollisionBox> box = noBox, int ox = 0, int oy = 0) {
    return {id,
            name,
            static_cast<std::int16_t>(n),
            static_cast<std::int16_t>(w),
            static_cast<std::int16_t>(h),
            nullptr,
            {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(columns)},
            static_cast<std::int16_t>(ox),
            static_cast<std::int16_t>(oy),
            box};
}

// n frames of 10 x 10 at the listed positions.
template <std::size_t N>
constexpr SpriteDef listed(SpriteId id, std::string_view name, const FramePos (&frames)[N],
                           std::optional<CollisionBox> box = noBox, int ox = 0, int oy = 0) {
    return {id,
            name,
            static_cast<std::int16_t>(N),
            10,
            10,
            frames,
            {0, 0, 1},
            static_cast<std::int16_t>(ox),
            static_cast<std::int16_t>(oy),
            box};
}

// The whole w x h frame as the collision box.
constexpr std::optional<CollisionBox> full(int w = 10, int h = 10) {
    return CollisionBox{0, static_cast<std::int16_t>(w - 1), 0, static_cast<std::int16_t>(h - 1)};
}
} // namespace detail

// clang-format off
inline constexpr std::array<SpriteDef, spriteCount> sprites = [] {
    using namespace detail;
    using S = SpriteId;
    return std::array<SpriteDef, spriteCount>{{
        // Shared drawing: the pixel that rectangles stretch, the desktop's 8-bit font, the game font.
        single(S::WhitePixel, "WhitePixel", 0, 511, 1, 1),
        grid(S::Font8, "Font8", 256, 512, 640, 16),
        grid(S::Font, "Font", 66, 80, 180, 33),

        // Level tiles. 0x1235..0x123D form a 3 x 3 frame (corners, edges, fill); 0x1239 and
        // 0x123D complete it so the room can draw them too.
        single(S::Tile1235, "Tile1235", 220, 420),
        single(S::Tile1236, "Tile1236", 210, 420),
        single(S::Tile1237, "Tile1237", 230, 420),
        single(S::Tile1238, "Tile1238", 220, 410),
        single(S::Tile1239, "Tile1239", 220, 430),
        single(S::Tile123A, "Tile123A", 210, 410),
        single(S::Tile123B, "Tile123B", 230, 410),
        single(S::Tile123C, "Tile123C", 210, 430),
        single(S::Tile123D, "Tile123D", 230, 430),
        single(S::Tile1249, "Tile1249", 80, 160),
        single(S::Tile124A, "Tile124A", 0, 40),
        single(S::Tile124E, "Tile124E", 0, 0),
        single(S::Tile124F, "Tile124F", 60, 10),
        listed(S::Escalator, "Escalator", escalator),
        listed(S::WaterfallA, "WaterfallA", waterfallA),
        listed(S::WaterfallOverlayA, "WaterfallOverlayA", waterfallOverlayA),
        listed(S::WaterfallB, "WaterfallB", waterfallB),
        listed(S::WaterfallOverlayB, "WaterfallOverlayB", waterfallOverlayB),
        listed(S::LiquidC, "LiquidC", liquidC),
        listed(S::LiquidD, "LiquidD", liquidD),

        // Glitch art. It fills the corner (0..109, 400..509) that the loading scene samples for
        // its generated images. GlitchOverlay16..1 are the fixed-function overlays by cell value.
        grid(S::GlitchBlock, "GlitchBlock", 10, 0, 440, 10),
        grid(S::GlitchOverlay, "GlitchOverlay", 8, 0, 450, 8),
        grid(S::GlitchOverlay16, "GlitchOverlay16", 8, 0, 460, 8),
        grid(S::GlitchOverlay8, "GlitchOverlay8", 8, 0, 470, 8),
        grid(S::GlitchOverlay4, "GlitchOverlay4", 8, 0, 480, 8),
        grid(S::GlitchOverlay2, "GlitchOverlay2", 8, 0, 490, 8),
        grid(S::GlitchOverlay1, "GlitchOverlay1", 8, 0, 500, 8),
        single(S::Glitch1, "Glitch1", 0, 400, 20, 20),
        single(S::Glitch2, "Glitch2", 20, 400, 20, 20),
        single(S::Glitch3, "Glitch3", 40, 400, 20, 20),
        single(S::Glitch4, "Glitch4", 60, 400, 20, 20),
        single(S::Glitch5, "Glitch5", 80, 400, 20, 20),
        single(S::Glitch6, "Glitch6", 0, 420, 20, 20),
        single(S::Glitch7, "Glitch7", 20, 420, 20, 20),
        single(S::Glitch8, "Glitch8", 40, 420, 20, 20),
        single(S::Glitch9, "Glitch9", 60, 420, 20, 20),

        // The player is centred on its position: its box spans x - 1 .. x + 2 and y - 5 .. y + 4.
        listed(S::Player, "Player", player, CollisionBox{4, 7, 0, 9}, 5, 5),
        listed(S::Mine, "Mine", mine, full()),

        // Large screen pieces (panels, bars, dialogs).
        single(S::Screen512x260, "Screen512x260", 0, 764, 512, 260),
        single(S::Screen512x64, "Screen512x64", 0, 700, 512, 64),
        single(S::Screen128x128, "Screen128x128", 0, 512, 128, 128),
        single(S::Screen256x32, "Screen256x32", 256, 512, 256, 32),
        single(S::Screen246x125, "Screen246x125", 256, 544, 246, 125),
        single(S::Screen270x136, "Screen270x136", 512, 888, 270, 136),
        single(S::Screen212x136, "Screen212x136", 797, 888, 212, 136),

        // Player tools.
        single(S::Hookshot, "Hookshot", 100, 0, 10, 10, full()),
        single(S::Rope, "Rope", 110, 0, 10, 10, full()),
        grid(S::MagicRope, "MagicRope", 4, 120, 0, 4, 10, 10, full()),
        grid(S::Magic, "Magic", 4, 160, 0, 4, 10, 10, full()),

        // Travel objects.
        grid(S::Door, "Door", 4, 100, 10, 4, 10, 10, full()),
        single(S::Ferry, "Ferry", 140, 10, 10, 10, full()),
        single(S::BoatMarker, "BoatMarker", 150, 10, 10, 10, full()),
        single(S::Gate, "Gate", 160, 10, 10, 10, full()),
        single(S::MarkerGrid, "MarkerGrid", 0, 320, 30, 30, full(30, 30)),
        single(S::HouseGrid, "HouseGrid", 30, 320, 30, 30, full(30, 30)),

        // Pizza delivery. Pizza is always drawn mirrored (scale x -1): origin x 10 keeps it in its cell.
        grid(S::Pizza, "Pizza", 2, 100, 20, 2, 10, 10, full(), 10, 0),
        grid(S::PizzaBlock, "PizzaBlock", 10, 120, 20, 10, 10, 10, full()),
        single(S::PizzaPrize, "PizzaPrize", 220, 20, 10, 10, full()),
        single(S::PizzaMarker, "PizzaMarker", 230, 20, 10, 10, full()),
        single(S::PizzaTrail, "PizzaTrail", 240, 20, 10, 10, full()),
        single(S::PizzaSign, "PizzaSign", 60, 320, 60, 20, full(60, 20)),
        grid(S::PizzaPattern, "PizzaPattern", 10, 0, 200, 10, 40, 40),
        grid(S::PizzaScreen, "PizzaScreen", 4, 512, 0, 3, 160, 160),

        // Hazards and effects. Ghosts are centred on their position, like the player they hold.
        grid(S::Ghost, "Ghost", 2, 100, 30, 2, 10, 10, full(), 5, 5),
        grid(S::GhostHold, "GhostHold", 2, 120, 30, 2, 10, 10, full(), 5, 5),
        grid(S::GhostBit, "GhostBit", 4, 140, 30, 4, 10, 10, full()),
        single(S::LaserL, "LaserL", 180, 30, 10, 10, full()),
        single(S::LaserR, "LaserR", 190, 30, 10, 10, full()),
        single(S::LaserBit, "LaserBit", 200, 30, 6, 2, full(6, 2)),
        single(S::BigExplosion, "BigExplosion", 210, 30, 10, 10, full()),
        single(S::SmallExplosion, "SmallExplosion", 220, 30, 10, 10, full()),
        single(S::PastSelfBit, "PastSelfBit", 230, 30, 10, 10, full()),
        single(S::UploadSelfBit, "UploadSelfBit", 240, 30, 10, 10, full()),
        grid(S::UploadingBit, "UploadingBit", 18, 100, 40, 18, 10, 10, full()),
        grid(S::WhiteBlock, "WhiteBlock", 64, 100, 50, 16, 10, 10, full()),
        grid(S::GhostBlast, "GhostBlast", 4, 0, 240, 4, 64, 64, full(64, 64), 32, 32),

        // Characters. FeedMe and WhatILike are always drawn mirrored, as Pizza; the end sprite is
        // centred on its position.
        grid(S::Scientist1, "Scientist1", 3, 100, 90, 3, 10, 10, full()),
        grid(S::Scientist2, "Scientist2", 3, 130, 90, 3, 10, 10, full()),
        grid(S::Scientist3, "Scientist3", 3, 160, 90, 3, 10, 10, full()),
        grid(S::Scientist4, "Scientist4", 3, 190, 90, 3, 10, 10, full()),
        grid(S::ScientistK, "ScientistK", 2, 220, 90, 2, 10, 10, full()),
        grid(S::EndScientist, "EndScientist", 3, 240, 90, 3, 10, 10, full()),
        grid(S::EndScientistEnd, "EndScientistEnd", 4, 256, 240, 4, 40, 80, full(40, 80), 20, 40),
        grid(S::Telephone, "Telephone", 2, 100, 100, 2, 10, 10, full()),
        grid(S::FeedMe, "FeedMe", 2, 120, 100, 2, 10, 10, full(), 10, 0),
        grid(S::WhatILike, "WhatILike", 2, 140, 100, 2, 10, 10, full(), 10, 0),
        grid(S::LaFlower, "LaFlower", 5, 160, 100, 5, 10, 10, full()),
        grid(S::YeahFlower, "YeahFlower", 5, 210, 100, 5, 10, 10, full()),
        grid(S::Scully, "Scully", 7, 100, 110, 7, 10, 10, full()),

        // Terminal and REDAV.
        grid(S::Computer, "Computer", 2, 100, 120, 2, 10, 10, full()),
        grid(S::RedavBlock, "RedavBlock", 3, 120, 120, 3, 10, 10, full()),
        single(S::Pointer, "Pointer", 150, 120),
        grid(S::Checkbox, "Checkbox", 2, 160, 120, 2),
        single(S::RedavAtlas, "RedavAtlas", 416, 240, 60, 60, full(60, 60)),
    }};
}();
// clang-format on

constexpr const SpriteDef& sprite(SpriteId id) {
    return sprites[static_cast<std::size_t>(id)];
}

// The row named `name`, or null.
constexpr const SpriteDef* findSprite(std::string_view name) {
    for (const SpriteDef& s : sprites)
        if (s.name == name) return &s;
    return nullptr;
}

namespace detail {
constexpr bool rowsInIdOrder() {
    for (std::size_t i = 0; i < sprites.size(); ++i)
        if (static_cast<std::size_t>(sprites[i].id) != i) return false;
    return true;
}
} // namespace detail
static_assert(detail::rowsInIdOrder(), "sprite rows must follow the SpriteId order");

} // namespace SpriteTable
