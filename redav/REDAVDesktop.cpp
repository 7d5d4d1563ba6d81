// The desktop's state and the services applications use: commands, hit tests, colours, dialogs.
#include "redav/REDAVDesktop.h"

#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/Program.h"

#include <cstdlib>

namespace {
std::unique_ptr<REDAVDesktop> theDesktop;

const Quenda::MouseInput* activeMouse() {
    Quenda::Program* program = Quenda::Program::current();
    if (!program || !program->inputs || !program->inputs->mouse) return nullptr;
    Quenda::MouseInput* mouse = program->inputs->mouse.get();
    return mouse->isInitialized() ? mouse : nullptr;
}

constexpr uint32_t kFixedColours[16] = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
                                        0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                                        0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};
} // namespace

REDAVDesktop& desktop() {
    if (!theDesktop) theDesktop = std::make_unique<REDAVDesktop>();
    return *theDesktop;
}

void resetDesktop() { theDesktop = std::make_unique<REDAVDesktop>(); }

REDAVDesktop::REDAVDesktop() = default;
REDAVDesktop::~REDAVDesktop() = default;

void REDAVDesktop::appendCommand(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d, const std::string& text) {
    commands.push_back(DrawCommand{kind, a, b, c, d, text});
}

void REDAVDesktop::setAppTitle(const std::string& text) {
    appendCommand(cmdTitle, 0, 0, 0, 0, text);
    if (worldShown) title = text;
}

bool REDAVDesktop::buttonTest(int32_t x, int32_t y, int32_t w, int32_t h) const {
    const Quenda::MouseInput* mouse = activeMouse();
    if (!mouse || !mouse->pressed[0] || inputBlocked) return false;
    if (w < 5) w = 5;
    if (h < 5) h = 5;
    const int px = mouse->x, py = mouse->y;
    return px >= x * 10 && px < x * 10 + w * 10 + 10 && py >= y * 10 + 30 && py < y * 10 + h * 10 + 40;
}

bool REDAVDesktop::checkboxTest(int32_t x, int32_t y, const std::string& label) const {
    const Quenda::MouseInput* mouse = activeMouse();
    if (!mouse || !mouse->pressed[0] || inputBlocked) return false;
    const int px = mouse->x, py = mouse->y;
    const int left = x * 10 + 30;
    return px >= left && px < left + 10 * static_cast<int>(label.size()) && py >= y * 10 + 30 && py < y * 10 + 40;
}

void REDAVDesktop::showError(const std::array<std::string, 8>& lines) {
    if (dialog != 0) return;
    messageLines = lines;
    dialog = 2;
}

uint32_t REDAVDesktop::resolveColour(int32_t n) const {
    if (n >= 1000 && n <= 1015) return kFixedColours[n - 1000];
    const int32_t r = n % 16;
    if (r >= 0) return palette[r];
    const uint32_t r1 = static_cast<uint32_t>(std::rand()), r2 = static_cast<uint32_t>(std::rand());
    return 0xFF000000u | static_cast<uint32_t>((static_cast<uint64_t>(r1) * r2) % 16777215u);
}

void REDAVDesktop::init() {}
void REDAVDesktop::draw() {}
void REDAVDesktop::refresh() {}
bool REDAVDesktop::launch(const IconEntry&) { return true; }
