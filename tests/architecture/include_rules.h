#pragma once
#include <string>
#include <vector>

// The floors of the tree and what each folder may include, checked on the include lines of
// every C++ file. docs/ARCHITECTURE.md explains the floors; this is their one encoding.
namespace architecture {

// One C++ file: its path from the repository root ('/'-separated) and its lines.
struct SourceFile {
    std::string path;
    std::vector<std::string> lines;
};

// An include a rule forbids, tolerated by name until the tree is mended: `file` may include
// from `folder` (a prefix such as "vehicles/").
struct Exception {
    std::string file;
    std::string folder;
    std::string reason;
};

// A broken rule: the file, the 1-based line of the include (0 for the file as a whole or for
// an exception) and what is wrong.
struct Violation {
    std::string file;
    int line = 0;
    std::string message;
};

// The folder prefixes a file at `path` may include from ("" allows anything, "platform/"
// every platform module); empty when no rule covers its folder.
std::vector<std::string> AllowedFolders(const std::string& path);

// Every include of `files` that its folder's rule forbids and no exception names, every file
// that no rule covers, and every exception that no longer matches an include. Includes of our
// own folders count in quotes or angle brackets; a quoted include is first looked up next to
// its file (among `files`); anything else is a third-party or standard header.
std::vector<Violation> CheckIncludes(const std::vector<SourceFile>& files,
                                     const std::vector<Exception>& exceptions);

// The exceptions the tree needs today.
const std::vector<Exception>& KnownExceptions();

// Every .h, .hpp, .cpp and .cc file under `root`, skipping the build folder and hidden
// folders, sorted by path.
std::vector<SourceFile> ReadTree(const std::string& root);

}  // namespace architecture
