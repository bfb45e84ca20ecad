/*
 * Resolves the include lines of C++ files to repository paths and reports those that break a table
 * of folder floors. ReadTree gathers the files; CheckIncludes then gets each file's permitted
 * prefixes from AllowedFolders, resolves each include with IncludedPath, and tests the result
 * against the prefixes and after that the exceptions. Tests and benchmarks have no row in the
 * table but borrow the one of the floor they mirror. Matching is by plain text prefix on
 * '/'-separated paths, so a folder is written with its closing slash. Only ReadTree touches the
 * disk, so the check also works on files made up in memory.
 */
#include "include_rules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace architecture {
namespace {

// A source folder and the folders it may include from, lowest floor first. Each floor may
// include its own folder and the floors below it, never one above or beside it.
struct Floor {
    std::string folder;
    std::vector<std::string> mayInclude;
};

const std::vector<Floor>& Floors() {
    // An empty prefix matches every path, so game and fuzz may include anything, and "ai/" opens
    // all AI folders to the register. FloorOf takes the first match, so a folder nested in another
    // row's folder would have to come before it.
    static const std::vector<Floor> floors = {
        {"platform/", {"platform/"}},
        {"content/", {"platform/", "content/"}},
        {"player/", {"platform/", "content/", "player/"}},
        {"vehicles/", {"platform/", "content/", "player/", "vehicles/"}},
        {"world/", {"platform/", "content/", "player/", "vehicles/", "world/"}},
        {"ai/core/", {"platform/", "content/", "ai/core/"}},
        {"ai/behaviours/", {"platform/", "content/", "ai/core/", "ai/behaviours/"}},
        {"ai/samples/", {"platform/", "content/", "ai/core/", "ai/behaviours/", "ai/samples/"}},
        {"ai/register/", {"platform/", "content/", "ai/"}},
        {"game/", {""}},
        {"fuzz/", {""}},
    };
    return floors;
}

// The top folders of our own headers; an include starting with one of them is ours.
const std::set<std::string>& OwnTopFolders() {
    // This list is wider than the floors: tests and bench are here so that including them is
    // checked too. A new top folder must be added here as well as to the floors, or includes
    // written from the root pass as third-party.
    static const std::set<std::string> folders = {"platform", "content", "player", "vehicles",
                                                  "world",    "ai",      "game",   "fuzz",
                                                  "tests",    "bench"};
    return folders;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares unequal, and an empty prefix matches everything.
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string TopFolder(const std::string& path) {
    // Without a slash, find gives npos and the whole path comes back.
    return path.substr(0, path.find('/'));
}

// The second folder of "tests/<x>/..." or "bench/<x>/...", empty when there is none.
std::string SecondFolder(const std::string& path) {
    size_t first = path.find('/');
    // "tests/ai/vision_test.cpp" gives "ai"; "tests/main.cpp" has no second slash and gives "".
    size_t second = path.find('/', first + 1);
    return second == std::string::npos ? "" : path.substr(first + 1, second - first - 1);
}

const Floor* FloorOf(const std::string& path) {
    for (const Floor& floor : Floors()) {
        if (StartsWith(path, floor.folder)) {
            return &floor;
        }
    }
    return nullptr;
}

// The match is exact, so "ai/" finds no row, which is why MirroredFloor treats "ai" as a case of
// its own.
const Floor* FloorNamed(const std::string& folder) {
    for (const Floor& floor : Floors()) {
        if (floor.folder == folder) {
            return &floor;
        }
    }
    return nullptr;
}

// The source floor a test or benchmark folder exercises: tests/platform/<module> and
// bench/<module> the platform, tests/ai and bench/ai every AI folder (so the register's
// floor), tests/<x> and bench/<x> the floor <x>. Null for folders that mirror none
// (tests/support, tests/architecture): those may include only themselves and tests/support.
const Floor* MirroredFloor(const std::string& path) {
    std::string area = SecondFolder(path);
    if (area.empty()) {
        return nullptr;
    }
    if (area == "ai") {
        return FloorNamed("ai/register/");
    }
    if (const Floor* floor = FloorNamed(area + "/")) {
        return floor;
    }
    // bench/<module> measures a platform module (bench/core, bench/physics, ...).
    bool benchOfModule = TopFolder(path) == "bench";
    return benchOfModule ? FloorNamed("platform/") : nullptr;
}

// "a/b/../c/./d.h" -> "a/c/d.h"; false when it climbs above the root.
bool Normalise(const std::string& path, std::string& normalised) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        // The last part has no slash after it; min turns npos into the path's length, and the next
        // start then lies past the end and stops the loop.
        size_t end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            // "a/../../b" drops "a" and then has nothing left to drop. `normalised` is not written
            // in that case, so callers test the result first.
            if (parts.empty()) {
                return false;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    normalised.clear();
    for (const std::string& part : parts) {
        normalised += (normalised.empty() ? "" : "/") + part;
    }
    return true;
}

// The repository path an include line names, or "" for a third-party or standard header.
std::string IncludedPath(const SourceFile& file, char opening, const std::string& name,
                         const std::set<std::string>& paths) {
    if (opening == '"') {
        // For "player/weapon.cpp" this is "player/". A file at the root has no slash, and npos + 1
        // wraps to 0, giving "".
        std::string directory = file.path.substr(0, file.path.rfind('/') + 1);
        std::string beside;
        // The neighbour counts only if it is one of the files given; otherwise the name is tried
        // from the root.
        if (Normalise(directory + name, beside) && paths.count(beside) != 0) {
            return beside;
        }
    }
    std::string rooted;
    // Here the header need not be among the files: its top folder alone makes it ours.
    if (Normalise(name, rooted) && OwnTopFolders().count(TopFolder(rooted)) != 0) {
        return rooted;
    }
    return "";
}

bool Allowed(const std::vector<std::string>& folders, const std::string& included) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::string& folder) { return StartsWith(included, folder); });
}

std::string List(const std::vector<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) {
        text += (text.empty() ? "" : ", ") + folder;
    }
    return text;
}

}  // namespace

std::vector<std::string> AllowedFolders(const std::string& path) {
    std::string top = TopFolder(path);
    if (top != "tests" && top != "bench") {
        const Floor* floor = FloorOf(path);
        return floor ? floor->mayInclude : std::vector<std::string>{};
    }
    std::string area = SecondFolder(path);
    // A file lying directly in tests/ or bench/ belongs to no area, and the empty list makes
    // CheckIncludes report it.
    if (area.empty()) {
        return {};
    }
    // A test may use its own folder, the shared test support, and whatever the floor it
    // tests may use, together with those floors' test helpers.
    std::vector<std::string> folders = {top + "/" + area + "/", "tests/support/"};
    if (const Floor* floor = MirroredFloor(path)) {
        for (const std::string& folder : floor->mayInclude) {
            folders.push_back(folder);
            // For tests/vehicles, "player/" also lets in "tests/player/", so fixtures can build on
            // those of lower floors.
            folders.push_back("tests/" + folder);
        }
    }
    return folders;
}

std::vector<Violation> CheckIncludes(const std::vector<SourceFile>& files,
                                     const std::vector<Exception>& exceptions) {
    // Anchoring at the line start leaves out includes behind a comment sign. Group 1 is the
    // opening quote or bracket, group 2 the name.
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::set<std::string> paths;
    // All paths are collected before any check, since an include may name a file that comes later
    // in the list.
    for (const SourceFile& file : files) {
        paths.insert(file.path);
    }
    std::vector<bool> exceptionUsed(exceptions.size(), false);
    std::vector<Violation> violations;
    for (const SourceFile& file : files) {
        std::vector<std::string> allowed = AllowedFolders(file.path);
        if (allowed.empty()) {
            violations.push_back({file.path, 0, "no include rule covers its folder"});
            continue;
        }
        for (size_t i = 0; i < file.lines.size(); ++i) {
            std::smatch match;
            if (!std::regex_search(file.lines[i], match, includeLine)) {
                continue;
            }
            std::string included = IncludedPath(file, match[1].str()[0], match[2].str(), paths);
            if (included.empty() || Allowed(allowed, included)) {
                continue;
            }
            // Only the first matching exception is marked as used, so a duplicate of it is
            // reported as no longer needed.
            auto exception =
                std::find_if(exceptions.begin(), exceptions.end(), [&](const Exception& e) {
                    return e.file == file.path && StartsWith(included, e.folder);
                });
            if (exception != exceptions.end()) {
                exceptionUsed[exception - exceptions.begin()] = true;
                continue;
            }
            violations.push_back(
                {file.path, static_cast<int>(i + 1),
                 "includes \"" + included + "\", but it may include only " + List(allowed)});
        }
    }
    for (size_t i = 0; i < exceptions.size(); ++i) {
        if (!exceptionUsed[i]) {
            violations.push_back(
                {exceptions[i].file, 0,
                 "the exception for " + exceptions[i].folder + " is no longer needed: remove it"});
        }
    }
    return violations;
}

const std::vector<Exception>& KnownExceptions() {
    static const std::vector<Exception> exceptions = {};
    return exceptions;
}

std::vector<SourceFile> ReadTree(const std::string& root) {
    namespace fs = std::filesystem;
    static const std::set<std::string> extensions = {".h", ".hpp", ".cpp", ".cc"};
    std::vector<SourceFile> files;
    fs::path base(root);
    for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator();
         ++it) {
        std::string name = it->path().filename().string();
        // Only a build folder directly under the root is skipped; one deeper down is read.
        bool buildFolder = it.depth() == 0 && name == "build";
        if (it->is_directory() && (buildFolder || name.front() == '.')) {
            // `continue` alone would pass over the folder's entry and still descend into it.
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || extensions.count(it->path().extension().string()) == 0) {
            continue;
        }
        // The generic form has '/' on every platform, which the prefix tests rely on.
        SourceFile file{fs::relative(it->path(), base).generic_string(), {}};
        std::ifstream in(it->path());
        for (std::string line; std::getline(in, line);) {
            file.lines.push_back(line);
        }
        files.push_back(std::move(file));
    }
    // Directory order is unspecified; sorting keeps the reports in the same order from run to run.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

}  // namespace architecture
