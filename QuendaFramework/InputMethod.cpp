// Input methods: key mapping, typed text, mouse buttons, pad dead zones, the manager's poll.
#include "QuendaFramework/InputMethod.h"

#include "QuendaFramework/Program.h"
#include "QuendaFramework/platform/Platform.h"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <SFML/Window/Window.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Quenda {

// The flag set here is what InputManager::poll checks before calling update.
void InputMethod::initialize() {
    std::printf("InputMethod is initialized -- this method can be overwritten in child classes.\n");
    initialized = true;
}

void InputMethod::uninitialize() {
    std::printf("InputMethod is NOT initialized -- this method can be overwritten in child classes.\n");
    initialized = false;
}

// ---- keyboard -------------------------------------------------------------------------------

int engineKeyCode(int k) {
    using K = sf::Keyboard;
    // Each range relies on contiguous window-library enum values. K::C maps to 65 + 2 = 67 ('C'),
    // the numpad maps to 96–105, and F1–F15 map to 112–126.
    if (k >= K::A && k <= K::Z) return 65 + (k - K::A);
    if (k >= K::Num0 && k <= K::Num9) return 48 + (k - K::Num0);
    if (k >= K::Numpad0 && k <= K::Numpad9) return 96 + (k - K::Numpad0);
    if (k >= K::F1 && k <= K::F15) return 112 + (k - K::F1);
    switch (k) {
    case K::Escape: return 27;
    case K::LControl: return 162;
    case K::LShift: return 160;
    case K::LSystem: return 91;
    case K::RControl: return 163;
    case K::RShift: return 161;
    case K::RSystem: return 92;
    case K::LBracket: return 219;
    case K::RBracket: return 221;
    case K::Semicolon: return 186;
    case K::Comma: return 188;
    case K::Period: return 190;
    case K::Quote: return 222;
    case K::Slash: return 191;
    case K::Backslash: return 220;
    case K::Tilde: return 192;
    case K::Space: return 32;
    case K::Enter: return 13;
    case K::Backspace: return 8;
    case K::Tab: return 9;
    case K::PageUp: return 33;
    case K::PageDown: return 34;
    case K::End: return 35;
    case K::Home: return 36;
    case K::Insert: return 45;
    case K::Delete: return 46;
    case K::Add: return 107;
    case K::Subtract: return 109;
    case K::Multiply: return 106;
    case K::Divide: return 111;
    case K::Left: return 37;
    case K::Right: return 39;
    case K::Up: return 38;
    case K::Down: return 40;
    case K::Pause: return 19;
    // An unmapped key gives 0, which engineKeyEvent still accepts, so it marks held[0] and
    // pressed[0].
    default: return 0;
    }
}

// Digits and punctuation type nothing, so they never reach typedText.
std::string keyText(int code) {
    if (code >= 65 && code <= 90) return std::string(1, static_cast<char>(code));
    if (code == 32) return " ";
    return std::string();
}

void KeyboardInput::clearArrays() {
    std::memset(held, 0, sizeof held);
    std::memset(pressed, 0, sizeof pressed);
    std::memset(released, 0, sizeof released);
}

void KeyboardInput::initialize() {
    InputMethod::initialize();
    clearArrays();
}

void KeyboardInput::uninitialize() {
    InputMethod::uninitialize();
    clearArrays();
}

void KeyboardInput::keyEvent(EventType type, int windowKeyCode) { engineKeyEvent(type, engineKeyCode(windowKeyCode)); }

void KeyboardInput::engineKeyEvent(EventType type, int c) {
    // Events are dropped while the keyboard is off, and any code outside 0–255 is ignored so the
    // array indexes stay in range.
    if (!initialized || c < 0 || c > 255) return;
    // A release sets only held and the released edge; the last* fields keep the values from the
    // last press.
    if (type == KeyReleased) {
        held[c] = 0;
        released[c] = 1;
        return;
    }
    held[c] = 1;
    pressed[c] = 1;
    lastKey = c;
    if (c >= 65 && c <= 90) lastLetter = c;
    lastKeyCode = c;
    std::string text = keyText(c);
    // If this key types nothing, lastText keeps the text of the previous typing key.
    if (!text.empty()) lastText = text;
    // Backspace (8) types no text, so it only removes one character. The loop below then keeps the
    // newest 1023 characters by dropping from the front.
    if (c == 8) {
        if (!typedText.empty()) typedText.pop_back();
    } else if (!text.empty()) {
        typedText += lastText;
    }
    while (typedText.size() > static_cast<std::size_t>(kTypedLimit)) typedText.erase(0, 1);
}

// Edges last until the caller clears them; held is left alone, so a key that is still down stays
// held.
void KeyboardInput::clearEdges() {
    std::memset(pressed, 0, sizeof pressed);
    std::memset(released, 0, sizeof released);
}

// ---- mouse ----------------------------------------------------------------------------------

void MouseInput::update() {
    Program* program = Program::current();
    // The position follows the system cursor only while followSystemCursor is true and a current
    // program with a window exists; otherwise the last x, y remain.
    if (!followSystemCursor || !program || !program->window) return;
    sf::Vector2i p = sf::Mouse::getPosition(*program->window);
    x = p.x;
    y = p.y;
}

void MouseInput::initialize() {
    InputMethod::initialize();
    std::memset(held, 0, sizeof held);
    std::memset(pressed, 0, sizeof pressed);
    std::memset(released, 0, sizeof released);
}

void MouseInput::uninitialize() {
    InputMethod::uninitialize();
    std::memset(held, 0, sizeof held);
    std::memset(pressed, 0, sizeof pressed);
    std::memset(released, 0, sizeof released);
}

void MouseInput::buttonEvent(bool down, int px, int py) {
    // Every mouse button counts as button 0.
    held[0] = down ? 1 : 0;
    if (down)
        pressed[0] = 1;
    else
        released[0] = 1;
    // The event's coordinates replace x, y even when update would not move them.
    x = px;
    y = py;
}

void MouseInput::clearEdges() {
    std::memset(pressed, 0, sizeof pressed);
    std::memset(released, 0, sizeof released);
}

// ---- game pad -------------------------------------------------------------------------------

float padAxis(int16_t value, int deadZone, double divisor, bool isY) {
    // Widening to int keeps abs(-32768) from overflowing int16.
    int a = value;
    int magnitude = std::abs(a);
    if (magnitude < deadZone) return 0.0f;
    // The divisor is 32767 minus the dead zone, so full tilt reads 1.0. For example, 20000 on the
    // left stick gives (20000 - 7849) / 24918 ≈ 0.488, and -32768 gives slightly more than 1.
    double reading = (magnitude - deadZone) / divisor;
    // Y is inverted, so a negative raw value reads as positive; X keeps its sign.
    bool positive = isY ? (a < 0) : (a >= 0);
    return static_cast<float>(positive ? reading : -reading);
}

float padTrigger(uint8_t value) {
    // 255 reads as 225 / 225 = 1.0, 100 reads as 70 / 225 ≈ 0.311, and 30 or below reads as 0.
    int v = value - 30;
    if (v < 0) v = 0;
    return static_cast<float>(v / 225.0);
}

Xbox360Input_Win32::Xbox360Input_Win32() { std::printf("help\n"); }

void Xbox360Input_Win32::zero() {
    for (int p = 0; p < 4; ++p) {
        leftX[p] = leftY[p] = rightX[p] = rightY[p] = leftTrig[p] = rightTrig[p] = 0.0f;
        buttons[p] = previousButtons[p] = 0;
    }
}

void Xbox360Input_Win32::initialize() {
    InputMethod::initialize();
    zero();
}

void Xbox360Input_Win32::uninitialize() {
    InputMethod::uninitialize();
    zero();
}

void Xbox360Input_Win32::applyState(unsigned p, bool ok, uint32_t packet, uint16_t bits, uint8_t lt, uint8_t rt,
                                    int16_t lx, int16_t ly, int16_t rx, int16_t ry) {
    // Pad numbers of 4 or above are ignored, so the four-slot arrays are never overrun.
    if (p >= 4) return;
    if (!ok) {
        // A failed read marks the pad disconnected but leaves its last sticks, triggers and
        // buttons as they were.
        connected[p] = false;
        return;
    }
    connected[p] = true;
    // An unchanged packet number means the same reading as last time, so the stored values are
    // kept.
    if (packet == lastPacket[p]) return;
    leftTrig[p] = padTrigger(lt);
    rightTrig[p] = padTrigger(rt);
    leftX[p] = padAxis(lx, 7849, 24918.0, false);
    leftY[p] = padAxis(ly, 7849, 24918.0, true);
    rightX[p] = padAxis(rx, 8689, 24078.0, false);
    rightY[p] = padAxis(ry, 8689, 24078.0, true);
    buttons[p] = bits;
    lastPacket[p] = packet;
}

void Xbox360Input_Win32::update() {
    for (unsigned p = 0; p < 4; ++p) {
        platform::PadState s;
        // All four slots are read on every update, connected or not.
        bool ok = platform::padGetState(p, s);
        applyState(p, ok, s.packetNumber, s.buttons, s.leftTrigger, s.rightTrigger, s.thumbLX, s.thumbLY, s.thumbRX,
                   s.thumbRY);
    }
}

// The pressed and released tests compare against this copy, so it has to be taken before update
// overwrites buttons. Edges are measured from the last call.
void Xbox360Input_Win32::storePrevious() {
    for (int p = 0; p < 4; ++p) previousButtons[p] = buttons[p];
}

bool Xbox360Input_Win32::isConnected(unsigned pad) { return pad < 4 && connected[pad]; }
std::pair<float, float> Xbox360Input_Win32::leftStick(unsigned pad) {
    return pad < 4 ? std::make_pair(leftX[pad], leftY[pad]) : std::make_pair(0.0f, 0.0f);
}
std::pair<float, float> Xbox360Input_Win32::rightStick(unsigned pad) {
    return pad < 4 ? std::make_pair(rightX[pad], rightY[pad]) : std::make_pair(0.0f, 0.0f);
}
float Xbox360Input_Win32::leftTrigger(unsigned pad) { return pad < 4 ? leftTrig[pad] : 0.0f; }
float Xbox360Input_Win32::rightTrigger(unsigned pad) { return pad < 4 ? rightTrig[pad] : 0.0f; }
bool Xbox360Input_Win32::padPressed(unsigned pad, uint16_t mask) {
    // With previousButtons 0 and the mask bit now set, this is true until storePrevious copies the
    // new state.
    return pad < 4 && (buttons[pad] & mask) && !(previousButtons[pad] & mask);
}
bool Xbox360Input_Win32::padReleased(unsigned pad, uint16_t mask) {
    return pad < 4 && !(buttons[pad] & mask) && (previousButtons[pad] & mask);
}
bool Xbox360Input_Win32::padHeld(unsigned pad, uint16_t mask) { return pad < 4 && (buttons[pad] & mask); }

// ---- manager --------------------------------------------------------------------------------

InputManager::InputManager(Program* p) : program(p) {
    // Created one by one so the console lines come in start-up order.
    keyboard = std::make_unique<KeyboardInput>();
    // Only the mouse ends up on; the other methods are built and then turned off, so poll skips
    // them until something initializes them.
    std::printf("BINGO! %i\n", keyboard ? 1 : 0);
    keyboard->uninitialize();
    gamepad = std::make_unique<Xbox360Input_Win32>();
    std::printf("BONGO! %i\n", gamepad ? 1 : 0);
    gamepad->uninitialize();
    mouse = std::make_unique<MouseInput>();
    mouse->initialize();
    // Touch keeps a back-pointer to this manager, which owns it.
    touch = std::make_unique<TouchInput>(this);
    touch->uninitialize();
    accelerometer = std::make_unique<AccelerometerInput>();
    accelerometer->uninitialize();
}

void InputManager::poll() {
    // Keyboard and mouse buttons are fed by events rather than here. The keyboard's update is the
    // base no-op, and the mouse's update only moves the pointer.
    if (keyboard->isInitialized()) keyboard->update();
    if (gamepad->isInitialized()) gamepad->update();
    if (mouse->isInitialized()) mouse->update();
    if (touch->isInitialized()) touch->update();
    if (accelerometer->isInitialized()) accelerometer->update();
}

} // namespace Quenda
