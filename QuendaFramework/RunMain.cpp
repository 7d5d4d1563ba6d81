// The process entry's work: timer resolution, socket start-up, the program instance, the run.
// Kept apart from the root so code that links the root alone need not supply a program.
#include "QuendaFramework/Program.h"
#include "QuendaFramework/WindowsRoot.h"
#include "QuendaFramework/platform/Platform.h"

#include <cstdio>

namespace Quenda {

int runMain() {
    // Progress lines reach a log or pipe as they are printed, not when a buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    platform::timeBeginPeriod(1);
    if (platform::socketStartup(2) != 0) {
        std::fprintf(stderr, "WSAStartup failed.\n");
        return 1;
    }
    Program* program = Program::getInstance();
    WindowsRoot root;
    root.run(program);
    platform::timeEndPeriod(1);
    platform::socketCleanup();
    return 0;
}

} // namespace Quenda
