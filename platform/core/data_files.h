#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Every data file (scenes, templates, fonts, sounds, textures, models) is read through SDL's
// file layer from one data root, so that the same code reads a desktop folder or an Android
// APK's assets. Paths given to the reads are relative to the root: no absolute paths, no "..".
namespace DataFiles {

// Name of the folder installed beside the executable.
inline constexpr const char* kFolderName = "data";
// Environment variable that overrides the found root (for tests and running from a build tree).
inline constexpr const char* kRootVariable = "SANDBOX_DATA_ROOT";

// The data root found at run time: $SANDBOX_DATA_ROOT when set; on Android "" (the APK's
// assets, which SDL opens by relative path); elsewhere the "data" folder beside the executable.
std::string FindRoot();
// Sets the root reads resolve under; "" means the platform's asset root.
void SetRoot(std::string folder);
// The root in use; FindRoot() until SetRoot is called.
const std::string& Root();

// True when the path is a plain relative path inside the root; `problem` says why not.
bool IsDataPath(const std::string& relative, std::string& problem);
// The full path SDL opens for a data path (no checks).
std::string FullPath(const std::string& relative);
// Reads the whole file; false with `problem` set when the path is refused or cannot be read.
bool ReadBytes(const std::string& relative, std::vector<uint8_t>& out, std::string& problem);
bool ReadText(const std::string& relative, std::string& out, std::string& problem);

}  // namespace DataFiles

}  // namespace engine
