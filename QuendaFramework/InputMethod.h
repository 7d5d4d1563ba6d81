// Input methods: the abstract base and the five methods the input manager holds (keyboard,
// game pad, touch, accelerometer, mouse). A method that is off is neither updated nor fed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Quenda {

class InputManager;

class InputMethod {
  public:
    virtual ~InputMethod() = default;
    virtual void update() {}
    virtual void initialize();
    virtual void uninitialize();
    virtual bool isInitialized() { return initialized; }

  protected:
    bool initialized = false;
};

// Keyboard: held/pressed/released per engine key code (Windows virtual-key codes) and the
// typed text (letters and space only, at most 1023 characters).
class KeyboardInput : public InputMethod {
  public:
    static constexpr int kTypedLimit = 1023;
    enum EventType { KeyPressed, KeyReleased };

    void initialize() override;
    void uninitialize() override;

    // Feeds one key event with the window library's key code.
    void keyEvent(EventType type, int windowKeyCode);
    // The same with an engine key code.
    void engineKeyEvent(EventType type, int code);
    void clearEdges();

    uint8_t held[256] = {};
    uint8_t pressed[256] = {};
    uint8_t released[256] = {};
    int lastKey = 0, lastLetter = 0, lastKeyCode = 0;
    std::string lastText;
    std::string typedText;

  private:
    void clearArrays();
};

// Window key code (sf::Keyboard::Key) → engine key code; 0 for unmapped keys.
int engineKeyCode(int windowKeyCode);
// The text a key types: the upper-case letter, a space, or nothing.
std::string keyText(int code);

class MouseInput : public InputMethod {
  public:
    void update() override;
    void initialize() override;
    void uninitialize() override;
    void buttonEvent(bool down, int px, int py);
    void clearEdges();

    uint8_t held[3] = {};
    uint8_t pressed[3] = {};
    uint8_t released[3] = {};
    int x = 0, y = 0;
    // When set, update() leaves x, y alone (the replay driver moves the pointer itself).
    bool followSystemCursor = true;
};

class Xbox360Input : public InputMethod {
  public:
    virtual void storePrevious() = 0;
    virtual bool isConnected(unsigned pad) = 0;
    virtual std::pair<float, float> leftStick(unsigned pad) = 0;
    virtual std::pair<float, float> rightStick(unsigned pad) = 0;
    virtual float leftTrigger(unsigned pad) = 0;
    virtual float rightTrigger(unsigned pad) = 0;
    virtual bool padPressed(unsigned pad, uint16_t mask) = 0;
    virtual bool padReleased(unsigned pad, uint16_t mask) = 0;
    virtual bool padHeld(unsigned pad, uint16_t mask) = 0;
};

// The game pad over the platform's pad reading (four pads).
class Xbox360Input_Win32 : public Xbox360Input {
  public:
    Xbox360Input_Win32();
    void update() override;
    void initialize() override;
    void uninitialize() override;
    void storePrevious() override;
    bool isConnected(unsigned pad) override;
    std::pair<float, float> leftStick(unsigned pad) override;
    std::pair<float, float> rightStick(unsigned pad) override;
    float leftTrigger(unsigned pad) override;
    float rightTrigger(unsigned pad) override;
    bool padPressed(unsigned pad, uint16_t mask) override;
    bool padReleased(unsigned pad, uint16_t mask) override;
    bool padHeld(unsigned pad, uint16_t mask) override;

    // Applies one raw reading to pad p as update() does (exposed for tests).
    void applyState(unsigned p, bool ok, uint32_t packet, uint16_t buttons, uint8_t lt, uint8_t rt,
                    int16_t lx, int16_t ly, int16_t rx, int16_t ry);

    uint32_t lastPacket[4] = {};
    bool connected[4] = {};
    float leftX[4] = {}, leftY[4] = {}, rightX[4] = {}, rightY[4] = {};
    float leftTrig[4] = {}, rightTrig[4] = {};
    uint16_t buttons[4] = {};
    uint16_t previousButtons[4] = {};

  private:
    void zero();
};

// Pad dead-zone rules: a stick axis inside its dead zone reads 0; triggers below 30 read 0.
float padAxis(int16_t value, int deadZone, double divisor, bool isY);
float padTrigger(uint8_t value);

class TouchInput : public InputMethod {
  public:
    explicit TouchInput(InputManager* m) : manager(m) {}
    bool touchInRect(int, int, int, int) { return false; }
    InputManager* manager;
};

class AccelerometerInput : public InputMethod {
  public:
    float axisX() { return 0.0f; }
    float axisY() { return 0.0f; }
    float axisZ() { return 0.0f; }
};

class Program;

class InputManager {
  public:
    explicit InputManager(Program* program);
    void poll();

    Program* program;
    std::unique_ptr<KeyboardInput> keyboard;
    std::unique_ptr<Xbox360Input_Win32> gamepad;
    std::unique_ptr<TouchInput> touch;
    std::unique_ptr<AccelerometerInput> accelerometer;
    std::unique_ptr<MouseInput> mouse;
};

} // namespace Quenda
