// Diagnostic line printers.
#include "QuendaFramework/Log.h"

#include <cstdio>

namespace Quenda {
// Both helpers print one formatted line on stdout and differ only in the prefix; logFatal does not
// stop the process.
void logFatal(const char* module, int line, const char* text) { std::printf("FATAL %s:%i -- %s\n", module, line, text); }
void logDebug(const char* module, int line, const char* text) { std::printf("DEBUG %s:%i -- %s\n", module, line, text); }
} // namespace Quenda
