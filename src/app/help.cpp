#include "menu_program.h"

namespace kesmir {

void MenuProgram::ShowHelp() {}

void MenuProgram::PlayHelpFinale() {}

}  // namespace kesmir
