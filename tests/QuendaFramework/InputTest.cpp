// Input: key mapping, pressed/held/released edges through the root's event handling, typed
// text, mouse buttons, pad dead zones.
#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/Program.h"
#include "QuendaFramework/WindowsRoot.h"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <gtest/gtest.h>

using namespace Quenda;
using K = sf::Keyboard;

namespace {
// Tests the input layer: engineKeyCode maps keyboard keys to engine codes, and KeyboardInput turns
// key events into held, pressed and released arrays plus typed text. The root's event handler
// feeds those arrays and the mouse's, and the pad helpers scale raw stick and trigger readings.
// Edges are cleared once per frame after the program's update, which makes each press visible to
// exactly one update. The pad object compares each new packet with its stored previous state to
// produce button edges.
KeyboardInput onKeyboard() {
    KeyboardInput k;
    testing::internal::CaptureStdout();
    k.initialize();
    testing::internal::GetCapturedStdout();
    return k;
}
// Feeds a key-down straight to the keyboard, without the root's event translation.
void press(KeyboardInput& k, int sfKey) { k.keyEvent(KeyboardInput::KeyPressed, sfKey); }
} // namespace

TEST(Input, KeyMapping) {
    struct {
        int key, code;
    } cases[] = {{K::A, 65},         {K::Z, 90},         {K::Num0, 48},      {K::Num9, 57},     {K::Escape, 27},
                 {K::LControl, 162}, {K::LShift, 160},   {K::LSystem, 91},   {K::RControl, 163}, {K::RShift, 161},
                 {K::RSystem, 92},   {K::LBracket, 219}, {K::RBracket, 221}, {K::Semicolon, 186}, {K::Comma, 188},
                 {K::Period, 190},   {K::Quote, 222},    {K::Slash, 191},    {K::Backslash, 220}, {K::Tilde, 192},
                 {K::Space, 32},     {K::Enter, 13},     {K::Backspace, 8},  {K::Tab, 9},        {K::PageUp, 33},
                 {K::PageDown, 34},  {K::End, 35},       {K::Home, 36},      {K::Insert, 45},    {K::Delete, 46},
                 {K::Add, 107},      {K::Subtract, 109}, {K::Multiply, 106}, {K::Divide, 111},   {K::Left, 37},
                 {K::Right, 39},     {K::Up, 38},        {K::Down, 40},      {K::Numpad0, 96},   {K::Numpad9, 105},
                 {K::F1, 112},       {K::F15, 126},      {K::Pause, 19},     {K::LAlt, 0},       {K::RAlt, 0},
                 {K::Menu, 0},       {K::Equal, 0},      {K::Hyphen, 0},     {K::Unknown, 0}};
    // Keys with no engine code, such as the Alt keys, Menu, Equal, Hyphen and Unknown, map to 0.
    for (const auto& c : cases) EXPECT_EQ(engineKeyCode(c.key), c.code) << "key " << c.key;
}

TEST(Input, TypedTextRules) {
    KeyboardInput k = onKeyboard();
    // Backspace removes the last typed character, so A, B, Backspace, C leaves "AC", and lastText
    // holds only the newest character.
    for (int key : {K::A, K::B, K::Backspace, K::C}) press(k, key);
    EXPECT_EQ(k.typedText, "AC");
    EXPECT_EQ(k.lastText, "C");
    // Digits and the period are not added to typedText but the space is; lastKeyCode follows every
    // key, while lastLetter keeps 67 from the C.
    press(k, K::Num5);
    press(k, K::Period);
    press(k, K::Space);
    EXPECT_EQ(k.typedText, "AC ");
    EXPECT_EQ(k.lastKeyCode, 32);
    EXPECT_EQ(k.lastLetter, 67);

    KeyboardInput empty = onKeyboard();
    // Backspace on empty text leaves it empty but still records code 8.
    press(empty, K::Backspace);
    EXPECT_EQ(empty.typedText, "");
    EXPECT_EQ(empty.lastKeyCode, 8);

    KeyboardInput many = onKeyboard();
    // 1024 letters go into text capped at 1023 characters; the first letter, Q, is the one lost,
    // so the oldest characters give way.
    for (int i = 0; i < 1024; ++i) press(many, i == 0 ? K::Q : K::W);
    EXPECT_EQ(many.typedText.size(), 1023u);
    EXPECT_EQ(many.typedText.find('Q'), std::string::npos);
}

TEST(Input, KeyboardOffIgnoresKeys) {
    KeyboardInput k;
    // A key pressed before initialize is neither stored nor replayed once the keyboard is
    // initialized.
    press(k, K::A);
    testing::internal::CaptureStdout();
    k.initialize();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(k.held[65], 0);
    EXPECT_EQ(k.pressed[65], 0);
    EXPECT_EQ(k.typedText, "");
}

namespace {
// A program that records the keyboard state seen by each update.
class EdgeProgram : public Program {
  public:
    // Each update stores one sample of key 65 and mouse button 0, so the test can read the state
    // frame by frame.
    void update() override {
        seenPressed.push_back(inputs->keyboard->pressed[65]);
        seenHeld.push_back(inputs->keyboard->held[65]);
        seenReleased.push_back(inputs->keyboard->released[65]);
        // Mouse samples are stored as held, pressed, released.
        mouse.push_back({inputs->mouse->held[0], inputs->mouse->pressed[0], inputs->mouse->released[0]});
    }
    void draw() override {}
    std::vector<int> seenPressed, seenHeld, seenReleased;
    std::vector<std::array<int, 3>> mouse;
};

sf::Event keyEvent(sf::Event::EventType type, K::Key code) {
    sf::Event e;
    e.type = type;
    e.key = sf::Event::KeyEvent{code, false, false, false, false};
    return e;
}
sf::Event mouseEvent(sf::Event::EventType type, sf::Mouse::Button b) {
    sf::Event e;
    e.type = type;
    e.mouseButton = sf::Event::MouseButtonEvent{b, 5, 6};
    return e;
}
} // namespace

TEST(Input, EdgesLastExactlyOneFrame) {
    testing::internal::CaptureStdout();
    EdgeProgram p;
    // The keyboard inside the InputManager still needs initialize before it accepts keys.
    p.inputs = std::make_unique<InputManager>(&p);
    p.inputs->keyboard->initialize();
    testing::internal::GetCapturedStdout();
    // The frame step needs a renderer and a window; drive the event handler and the edge
    // clearing the same way the root does, around the program's update.
    WindowsRoot root;
    root.program = &p;
    // Events come first, then update, then edge clearing; clearing before the update would hide
    // every press and release from the program.
    auto frame = [&](std::vector<sf::Event> events) {
        for (auto& e : events) root.handleEvent(e);
        p.update();
        p.inputs->keyboard->clearEdges();
        p.inputs->mouse->clearEdges();
    };
    frame({keyEvent(sf::Event::KeyPressed, K::A)});
    frame({});
    frame({});
    frame({keyEvent(sf::Event::KeyReleased, K::A)});
    frame({});
    // With the press in frame 1 and the release in frame 4, pressed and released are 1 for one
    // update each, and held spans frames 1 to 3.
    EXPECT_EQ(p.seenPressed, (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(p.seenHeld, (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_EQ(p.seenReleased, (std::vector<int>{0, 0, 0, 1, 0}));

    // Press and release of any mouse button in one frame: both edges set, button up.
    frame({mouseEvent(sf::Event::MouseButtonPressed, sf::Mouse::Right),
           mouseEvent(sf::Event::MouseButtonReleased, sf::Mouse::Right)});
    EXPECT_EQ(p.mouse.back(), (std::array<int, 3>{0, 1, 1}));
    // The mouse position is taken from the button event, (5, 6).
    EXPECT_EQ(p.inputs->mouse->x, 5);
    EXPECT_EQ(p.inputs->mouse->y, 6);
}

TEST(Input, PadDeadZonesAndScales) {
    struct {
        int16_t value;
        bool isY;
        float expected;
    } sticks[] = {{0, false, 0.0f},        {7848, false, 0.0f},     {-7848, false, 0.0f}, {7849, false, 0.0f},
                  {32767, false, 1.0f},    {-32768, false, -1.00004f}, {-32768, true, 1.00004f},
                  {32767, true, -1.0f}};
    // The cases fit subtracting the dead zone and dividing by the scale: 32767 gives (32767 -
    // 7849) / 24918 = 1.0, and -32768 gives -24919 / 24918, about -1.00004. Magnitudes up to 7849
    // give 0, and y values come out negated.
    for (const auto& c : sticks)
        EXPECT_NEAR(padAxis(c.value, 7849, 24918.0, c.isY), c.expected, 1e-5) << c.value << " y=" << c.isY;
    // 8689 plus 24078 is also 32767, so full deflection again reads 1.0, while 8688 falls inside
    // the dead zone.
    EXPECT_NEAR(padAxis(32767, 8689, 24078.0, false), 1.0f, 1e-6);
    EXPECT_EQ(padAxis(8688, 8689, 24078.0, false), 0.0f);
    // Trigger readings of 10 and 30 read as 0, and 255 reads as full.
    EXPECT_EQ(padTrigger(30), 0.0f);
    EXPECT_EQ(padTrigger(10), 0.0f);
    EXPECT_FLOAT_EQ(padTrigger(255), 1.0f);
}

TEST(Input, PadEdgesAndPackets) {
    testing::internal::CaptureStdout();
    Xbox360Input_Win32 pad;
    pad.initialize();
    testing::internal::GetCapturedStdout();
    // Pad 0 is connected, with packet 1 and button bit 0x1000 set.
    pad.applyState(0, true, 1, 0x1000, 255, 0, 32767, 0, 0, 0);
    EXPECT_TRUE(pad.isConnected(0));
    EXPECT_TRUE(pad.padPressed(0, 0x1000));
    EXPECT_TRUE(pad.padPressed(0, 0x1000)); // stays pressed until storePrevious
    // storePrevious copies the current buttons into the previous state, which turns the press into
    // a hold.
    pad.storePrevious();
    EXPECT_FALSE(pad.padPressed(0, 0x1000));
    EXPECT_TRUE(pad.padHeld(0, 0x1000));
    // The same packet number changes nothing.
    pad.applyState(0, true, 1, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(pad.padHeld(0, 0x1000));
    // Packet 2 has no buttons, so the bit clears and shows as a release.
    pad.applyState(0, true, 2, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(pad.padReleased(0, 0x1000));
    // A pad that stops answering keeps its readings.
    pad.applyState(1, true, 5, 0, 0, 0, 32767, 0, 0, 0);
    pad.applyState(1, false, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(pad.isConnected(1));
    EXPECT_FLOAT_EQ(pad.leftStick(1).first, 1.0f);
    // Pad indices 4, 7 and 9 give not connected, zero sticks and no held buttons.
    EXPECT_FALSE(pad.isConnected(7));
    EXPECT_EQ(pad.leftStick(9), std::make_pair(0.0f, 0.0f));
    EXPECT_FALSE(pad.padHeld(4, 0xFFFF));
}
