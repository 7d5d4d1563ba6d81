// Makes the game's program object for the engine's single-instance accessor. Compiled into
// each executable (not the library) so the static link always finds it.
#include "game/ZORUVOVOvadovaz.h"

Quenda::Program* Quenda::createProgram() { return new ZORUVOVOvadovaz(); }
