// Ending the process on the program's request (Escape twice, the room -1). A replay installs a
// handler so it can finish its script and report the code; otherwise the process exits at once.
#pragma once

#include <functional>

namespace Quenda {
[[noreturn]] void exitProcess(int code);
// The handler must not return (it ends the process or unwinds to its caller).
void setExitHandler(std::function<void(int)> handler);
} // namespace Quenda
