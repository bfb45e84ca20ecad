#pragma once
// The check the fuzzer and the regression test share: a scene-file text loads or is refused
// with exactly one error line, and never crashes.
#include <string>
#include <string_view>

namespace fuzzcheck {

// Registers the game's component types and data folder (once), then loads `text` as a scene
// file and as a template into fresh scenes. True when each was loaded without an error line
// or refused with exactly one.
bool LoadsCleanly(std::string_view text, std::string* errors = nullptr);

}  // namespace fuzzcheck
