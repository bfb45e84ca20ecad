#pragma once
#include <string>

#include "platform/ads/house_adverts.h"

// Settings of the build, read once from "build_settings.json" in the game's data folder
// (never from scene data): the advert unit id and request keyword, the studio's page
// address, and the house-advert back-end's cards and timing.
struct BuildSettings {
    std::string adUnitId;
    std::string adKeyword;
    std::string socialPage;  // an https address
    engine::ads::HouseAdvertOptions houseAdverts;

    // The settings in force: the file's on first use (empty values, logged, when it is
    // missing or malformed) unless a test set others.
    static const BuildSettings& Get();
    static void Set(BuildSettings settings);
    // Reads the file now, whatever is in force.
    static BuildSettings Load();
    // Parses the file's JSON text; false (with `error` set) when it is malformed.
    static bool Parse(const std::string& text, BuildSettings& out, std::string& error);
};

// Installs the house-advert back-end configured by the build settings.
void InstallHouseAdverts();
