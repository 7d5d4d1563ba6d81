// Button polling from the keyboard (kind 1) or the touch rectangle query (kind 2).
#include "game/Buttons.h"

#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/Program.h"

// poll writes the table's down and wasDown flags, and buttonDown and buttonPressed read them.
ButtonTable buttons;

// Null while no program is current. poll and keyPressed then report no key as down.
static Quenda::InputManager* inputs() {
    Quenda::Program* p = Quenda::Program::current();
    return p ? p->inputs.get() : nullptr;
}

void ButtonTable::reset() {
    for (GameButton& b : slots) b = GameButton{};
    buttonCount = 0;
}

// Ids are handed out in call order. When all 64 slots are used it returns kSlots, which buttonDown
// and buttonPressed treat as out of range and answer false.
unsigned ButtonTable::addKey(uint32_t keyCode) {
    if (buttonCount >= kSlots) return kSlots;
    GameButton& b = slots[buttonCount];
    b = GameButton{};
    b.kind = 1;
    b.keyCode = keyCode;
    b.enabled = 1;
    return buttonCount++;
}

// wasDown is copied before down is cleared, so buttonPressed sees a press only on the first poll
// after the key goes down. Disabled buttons read as up.
void ButtonTable::poll() {
    Quenda::InputManager* in = inputs();
    for (unsigned i = 0; i < buttonCount; ++i) {
        GameButton& b = slots[i];
        b.wasDown = b.down;
        b.down = 0;
        if (!b.enabled || !in) continue;
        if (b.kind == 1) {
            if (in->keyboard->isInitialized() && b.keyCode < 256) b.down = in->keyboard->held[b.keyCode];
        } else if (b.kind == 2) {
            b.down = in->touch->touchInRect(b.rectX, b.rectY, b.rectW, b.rectH);
        }
    }
}

bool buttonDown(unsigned id) { return id < buttons.buttonCount && buttons.slots[id].down; }

bool buttonPressed(unsigned id) {
    return id < buttons.buttonCount && buttons.slots[id].down && !buttons.slots[id].wasDown;
}

// -1 scans all 256 keys. Other negative codes, and codes above 255, give false.
bool keyPressed(int code) {
    Quenda::InputManager* in = inputs();
    if (!in || !in->keyboard->isInitialized() || code > 255) return false;
    if (code == -1) {
        for (int k = 0; k < 256; ++k)
            if (in->keyboard->pressed[k]) return true;
        return false;
    }
    return code >= 0 && in->keyboard->pressed[code];
}
