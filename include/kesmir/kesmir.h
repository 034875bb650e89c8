// The whole public interface of kesmir in one include: the console and its
// backends, the key, colour and glyph vocabulary, the toolkit, framed
// windows, the bar menu and the terminal.
#pragma once

#include "kesmir/backend.h"
#include "kesmir/bar_menu.h"
#include "kesmir/colours.h"
#include "kesmir/console.h"
#include "kesmir/cp437.h"
#include "kesmir/glyphs.h"
#include "kesmir/keys.h"
#include "kesmir/pc_keyboard.h"
#include "kesmir/screen.h"
#include "kesmir/scripted_backend.h"
#include "kesmir/terminal.h"
#include "kesmir/toolkit.h"
#include "kesmir/window.h"
