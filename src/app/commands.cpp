#include "menu_program.h"

namespace kesmir {

void MenuProgram::RunCommand(std::uint8_t /*letter*/) {}

void MenuProgram::DrawCallScreen() {}

}  // namespace kesmir
