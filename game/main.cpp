// The game's process entry.
#include "QuendaFramework/WindowsRoot.h"

int main() { return Quenda::runMain(); }
