/*
 * Turns a path relative to the data folder into file contents read through SDL. ReadText builds on
 * ReadBytes, which checks the path with IsDataPath, joins it to the root with FullPath and loads
 * the file in one go. The root is a single function-local static shared by all calls and looked up
 * on first use, so SetRoot has to come before a read to affect it.
 */
#include "platform/core/data_files.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace engine::DataFiles {
namespace {

// Android builds (and the desktop build that compiles their code paths) read the APK's assets,
// which SDL_RWFromFile opens by plain relative path.
#if defined(__ANDROID__) || defined(SANDBOX_ANDROID_PATHS)
constexpr bool kAssetRoot = true;
#else
constexpr bool kAssetRoot = false;
#endif

// ReadBytes names this limit as 1 GiB in its message; change the two together.
constexpr Sint64 kMaxFileBytes = Sint64{1} << 30;

// Optional rather than a plain string because "" is a valid root, so emptiness cannot mean that
// none was chosen yet.
std::optional<std::string>& RootStorage() {
    static std::optional<std::string> root;
    return root;
}

std::string FolderBesideExecutable() {
    char* base = SDL_GetBasePath();
    if (!base) {
        // Without a base path the bare name resolves against the working directory.
        return kFolderName;
    }
    // SDL's base path already ends with a separator.
    std::string folder = std::string(base) + kFolderName;
    SDL_free(base);
    return folder;
}

}  // namespace

std::string FindRoot() {
    if (const char* overridden = std::getenv(kRootVariable); overridden && *overridden) {
        return overridden;
    }
    if (kAssetRoot) {
        return "";
    }
    return FolderBesideExecutable();
}

void SetRoot(std::string folder) {
    RootStorage() = std::move(folder);
}

const std::string& Root() {
    if (!RootStorage()) {
        RootStorage() = FindRoot();
    }
    return *RootStorage();
}

bool IsDataPath(const std::string& relative, std::string& problem) {
    const std::filesystem::path path(relative);
    if (relative.empty() || path.is_absolute() || path.has_root_name()) {
        problem = "only paths relative to the data folder are allowed";
        return false;
    }
    for (const auto& part : path) {
        // Compares whole components: "a..b" passes, while "a/../b" is refused even though it would
        // end up inside the root.
        if (part == "..") {
            problem = "paths may not leave the data folder";
            return false;
        }
    }
    return true;
}

std::string FullPath(const std::string& relative) {
    const std::string& root = Root();
    // An empty root must add no slash, or "a.png" would become the absolute "/a.png".
    if (root.empty()) {
        return relative;
    }
    return root.back() == '/' ? root + relative : root + "/" + relative;
}

bool ReadBytes(const std::string& relative, std::vector<uint8_t>& out, std::string& problem) {
    if (!IsDataPath(relative, problem)) {
        return false;
    }
    SDL_RWops* file = SDL_RWFromFile(FullPath(relative).c_str(), "rb");
    if (!file) {
        problem = "cannot open the file";
        return false;
    }
    // A folder opened as a file reports a nonsense size: refuse that rather than allocate it.
    const Sint64 size = SDL_RWsize(file);
    if (size < 0 || size > kMaxFileBytes) {
        SDL_RWclose(file);
        problem = "cannot read this as a data file (no size, or over 1 GiB)";
        return false;
    }
    // Sized before the read, so after a short read the buffer holds partial data; use it only on
    // success.
    out.resize(static_cast<size_t>(size));
    const size_t read = size == 0 ? 0 : SDL_RWread(file, out.data(), 1, out.size());
    SDL_RWclose(file);
    if (read != out.size()) {
        problem = "cannot read the whole file";
        return false;
    }
    return true;
}

bool ReadText(const std::string& relative, std::string& out, std::string& problem) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(relative, bytes, problem)) {
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace engine::DataFiles
