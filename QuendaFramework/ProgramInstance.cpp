// The single program instance. Kept apart so that code linking the engine without a program
// (tests, tools) need not supply createProgram.
#include "QuendaFramework/Program.h"

namespace Quenda {

Program* Program::getInstance() {
    static Program* instance = createProgram();
    return instance;
}

} // namespace Quenda
