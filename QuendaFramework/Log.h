// The engine's two diagnostic line forms, "FATAL file:line -- text" and "DEBUG file:line -- text",
// printed on standard output with the engine module's name.
#pragma once

namespace Quenda {
void logFatal(const char* module, int line, const char* text);
void logDebug(const char* module, int line, const char* text);
} // namespace Quenda
