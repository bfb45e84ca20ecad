// Feeds arbitrary bytes to the scene-file loader, as a scene and as a template, with every
// component type of the game registered and the game's data folder as the data root. A run
// fails on a crash, a sanitizer report, or a refused file that logs other than one error line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/loader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!fuzzcheck::LoadsCleanly(text)) {
        std::abort();
    }
    return 0;
}
