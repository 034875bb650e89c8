#include "menu_program.h"

namespace kesmir {

void MenuProgram::ShowAbout() {}

}  // namespace kesmir
