#pragma once
// Include in the one file that defines main. SDL's Android activity starts the game by
// calling SDL_main on a thread of its own; SDL's header renames main to that C entry point.
// Elsewhere main is the entry point as it stands.
#if defined(__ANDROID__)
#include <SDL_main.h>
#endif
