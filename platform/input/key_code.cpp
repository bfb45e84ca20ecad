/*
 * Translates between key codes and their lower-case text names, such as "left shift" or "f5". One
 * array of strings, indexed by the numeric key code, is built on first use and shared by both
 * directions: name to code scans it, code to name indexes straight into it. A key without an entry
 * in the table has an empty name, so a new key code needs a line here as well.
 */
#include "platform/input/key_code.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

std::array<std::string, kKeyCount> BuildNames() {
    std::array<std::string, kKeyCount> names;
    auto set = [&names](KeyCode key, std::string name) {
        names[static_cast<int>(key)] = std::move(name);
    };
    // Relies on A to Z being consecutive in KeyCode: i = 2 stores "c" at A + 2. The digit and
    // function key loops need the same ordering.
    for (int i = 0; i < 26; ++i) {
        set(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i), std::string(1, char('a' + i)));
    }
    for (int i = 0; i < 10; ++i) {
        set(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i),
            std::string(1, char('0' + i)));
    }
    // Names count from one while i counts from zero, so i = 11 stores "f12".
    for (int i = 0; i < 12; ++i) {
        set(static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i), "f" + std::to_string(i + 1));
    }
    set(KeyCode::GamepadA, "gamepad a");
    set(KeyCode::GamepadB, "gamepad b");
    set(KeyCode::GamepadX, "gamepad x");
    set(KeyCode::GamepadY, "gamepad y");
    set(KeyCode::GamepadBack, "gamepad back");
    set(KeyCode::GamepadGuide, "gamepad guide");
    set(KeyCode::GamepadStart, "gamepad start");
    set(KeyCode::GamepadLeftStick, "gamepad left stick");
    set(KeyCode::GamepadRightStick, "gamepad right stick");
    set(KeyCode::GamepadLeftShoulder, "gamepad left shoulder");
    set(KeyCode::GamepadRightShoulder, "gamepad right shoulder");
    set(KeyCode::GamepadDpadUp, "gamepad dpad up");
    set(KeyCode::GamepadDpadDown, "gamepad dpad down");
    set(KeyCode::GamepadDpadLeft, "gamepad dpad left");
    set(KeyCode::GamepadDpadRight, "gamepad dpad right");
    set(KeyCode::GamepadLeftTrigger, "gamepad left trigger");
    set(KeyCode::GamepadRightTrigger, "gamepad right trigger");
    set(KeyCode::Minus, "-");
    set(KeyCode::Equals, "=");
    set(KeyCode::LeftBracket, "[");
    set(KeyCode::RightBracket, "]");
    set(KeyCode::Backslash, "\\");
    set(KeyCode::Semicolon, ";");
    set(KeyCode::Quote, "'");
    set(KeyCode::Comma, ",");
    set(KeyCode::Period, ".");
    set(KeyCode::Slash, "/");
    set(KeyCode::BackQuote, "`");
    set(KeyCode::Space, "space");
    set(KeyCode::Return, "return");
    set(KeyCode::Escape, "escape");
    set(KeyCode::Tab, "tab");
    set(KeyCode::Backspace, "backspace");
    set(KeyCode::Delete, "delete");
    set(KeyCode::LeftShift, "left shift");
    set(KeyCode::RightShift, "right shift");
    set(KeyCode::LeftControl, "left ctrl");
    set(KeyCode::RightControl, "right ctrl");
    set(KeyCode::LeftAlt, "left alt");
    set(KeyCode::RightAlt, "right alt");
    set(KeyCode::UpArrow, "up");
    set(KeyCode::DownArrow, "down");
    set(KeyCode::LeftArrow, "left");
    set(KeyCode::RightArrow, "right");
    return names;
}

// The function-local static is initialised once, on the first call, even if several threads arrive
// together.
const std::array<std::string, kKeyCount>& Names() {
    static const std::array<std::string, kKeyCount> names = BuildNames();
    return names;
}

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    // Table names are lower case, so lowering a copy of the input makes the match ignore case;
    // spaces must still match exactly.
    std::string lower(name);
    for (char& c : lower) {
        // tolower is undefined for negative values other than EOF, which a plain char can hold,
        // hence the unsigned cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const auto& names = Names();
    // Starts at 1 so that code 0 is never returned, in step with KeyName, which gives it no name.
    for (int i = 1; i < kKeyCount; ++i) {
        if (names[i] == lower) {
            return static_cast<KeyCode>(i);
        }
    }
    return std::nullopt;
}

std::string KeyName(KeyCode key) {
    const int index = static_cast<int>(key);
    if (index <= 0 || index >= kKeyCount) {
        return {};
    }
    return Names()[index];
}

}  // namespace engine
