// Process exit with an optional handler.
#include "QuendaFramework/Exit.h"

#include <cstdio>
#include <cstdlib>

namespace Quenda {

// A function-local static is built on first use, whatever the static initialisation order; it
// stays empty until setExitHandler fills it.
static std::function<void(int)>& exitHandler() {
    static std::function<void(int)> handler;
    return handler;
}

void setExitHandler(std::function<void(int)> handler) { exitHandler() = std::move(handler); }

void exitProcess(int code) {
    // The handler gets the code first; if it returns, stdout is flushed and the process exits with
    // the same code.
    if (exitHandler()) exitHandler()(code);
    std::fflush(stdout);
    std::exit(code);
}

} // namespace Quenda
