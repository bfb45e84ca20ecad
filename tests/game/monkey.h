#pragma once
// A seeded monkey over a scene of the build list: it taps every kind of visible control,
// drags joysticks and look panels, walks the player into vehicle doors (so that it enters
// and leaves them) and fires when the guns are out. After every frame it checks that no pose
// is non-finite, that no error line was logged and that the objects stay bounded (the dial
// pad's vehicles are counted apart: the Part lets them stack). Shared by the monkey tests
// and the soak benchmark.
#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/game_scenes.h"
#include "game/headless_runner.h"
#include "platform/core/core.h"
#include "platform/input/input_devices.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/virtual_joystick.h"
#include "player/vehicle_rig.h"
#include "vehicles/car_door.h"
#include "world/dial_pad.h"

namespace game::monkey {

inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;
// Objects may grow this much over the scene's own count (bullets in flight, holes, shells,
// effects) before the monkey calls it unbounded.
inline constexpr size_t kSpawnAllowance = 400;

struct Counts {
    int taps = 0, joystickDrags = 0, panelDrags = 0, doorWalks = 0, frames = 0;
    int fires = 0, doorPresses = 0;  // taps on shoot buttons and on enter and leave buttons
    int dials = 0;                   // vehicle codes typed on the dial pad
    size_t mostObjects = 0;          // the largest counted object total seen
    int events() const { return taps + joystickDrags + panelDrags + doorWalks + dials; }
};

class Monkey {
  public:
    // `dials`: whether it types vehicle codes (they stack vehicles without bound, as meant).
    Monkey(int sceneIndex, uint32_t seed, bool dials = true) : random_(seed), dials_(dials) {
        StartFreshRun(seed);
        InstallSystems(scene_, /*windowed=*/false);
        RegisterScenes();
        input_ = scene_.GetSystem<engine::InputDevices>();
        ui_ = scene_.GetSystem<engine::UiSystem>();
        input_->SetScreenSize(kWidth, kHeight);
        loaded_ = scene_.LoadSceneNow(sceneIndex);
        TakeBaseline();
    }

    // Buttons the monkey leaves alone (the menu's scene buttons, to stay in the menu).
    std::set<std::string> avoidButtons;

    bool loaded() const { return loaded_; }
    const engine::Scene& scene() const { return scene_; }
    // Objects that are not under a vehicle spawned since the scene loaded.
    size_t CountedObjects() const {
        size_t counted = 0;
        for (const auto& object : scene_.objects()) {
            const engine::Transform* root = &object->transform();
            while (root->parent()) {
                root = root->parent();
            }
            const engine::GameObject& top = root->gameObject();
            const bool spawnedVehicle = !baseline_.contains(top.instanceId()) &&
                                        top.GetComponent<Dravik::VehicleController>() != nullptr;
            counted += spawnedVehicle ? 0 : 1;
        }
        return counted;
    }
    const Counts& counts() const { return counts_; }
    const std::string& fault() const { return fault_; }
    engine::LogCapture& log() { return log_; }

    // One seeded action and the frames it spans; false once a check failed.
    bool Act() {
        const int pick = Draw(0, 99);
        if (pick < 55) {
            TapAButton();
        } else if (pick < 75) {
            DragAJoystick();
        } else if (pick < 90) {
            DragAPanel();
        } else if (pick < 97 || !dials_) {
            WalkToADoor();
        } else {
            DialACode();
        }
        return fault_.empty();
    }

  private:
    int Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    float DrawFloat(float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random_);
    }

    template <class T>
    std::vector<T*> Visible() {
        std::vector<T*> found;
        for (engine::Widget* widget : ui_->WidgetsInOrder(scene_)) {
            if (T* typed = dynamic_cast<T*>(widget); typed && typed->Visible()) {
                found.push_back(typed);
            }
        }
        return found;
    }

    engine::Vector2 PointIn(const engine::Rect& rect) {
        return {rect.x + rect.width * DrawFloat(0.2f, 0.8f),
                rect.y + rect.height * DrawFloat(0.2f, 0.8f)};
    }

    void TapAButton() {
        std::vector<engine::Button*> buttons = Visible<engine::Button>();
        std::erase_if(buttons, [this](engine::Button* button) {
            return !button->interactable || avoidButtons.count(button->gameObject().name()) > 0;
        });
        if (buttons.empty()) {
            return Frames(1);
        }
        // Now and then the monkey goes for the enter, leave and fire buttons it sees.
        const char* favourite = Draw(0, 9) < 3 ? (Draw(0, 1) ? "Door" : "Shoot") : nullptr;
        std::vector<engine::Button*> favourites;
        for (engine::Button* candidate : buttons) {
            if (favourite && candidate->gameObject().name().find(favourite) != std::string::npos) {
                favourites.push_back(candidate);
            }
        }
        const std::vector<engine::Button*>& pool = favourites.empty() ? buttons : favourites;
        const engine::Button& button = *pool[Draw(0, static_cast<int>(pool.size()) - 1)];
        const engine::Vector2 at = PointIn(button.ScreenRect(kWidth, kHeight));
        ++counts_.taps;
        const std::string& name = button.gameObject().name();
        lastAction_ = "a tap on " + name;
        counts_.fires += name.find("Shoot") != std::string::npos ? 1 : 0;
        counts_.doorPresses +=
            name.find("Door") != std::string::npos || name.find("Leave") != std::string::npos;
        const long long finger = NextFinger();
        input_->BeginTouch(finger, at);
        Frames(Draw(1, 20));  // held: steering and throttle stay pressed a while
        input_->EndTouch(finger);
        Frames(1);
    }

    void DragAJoystick() {
        const std::vector<engine::VirtualJoystick*> sticks = Visible<engine::VirtualJoystick>();
        if (sticks.empty()) {
            return Frames(1);
        }
        const engine::Rect rect =
            sticks[Draw(0, static_cast<int>(sticks.size()) - 1)]->ScreenRect(kWidth, kHeight);
        ++counts_.joystickDrags;
        lastAction_ = "a joystick drag";
        Drag(PointIn(rect), DrawFloat(0.5f, 1.5f) * rect.width, Draw(5, 40));
    }

    // Drags across a plain panel (the touch-look panel among them).
    void DragAPanel() {
        std::vector<engine::Widget*> panels;
        for (engine::Widget* widget : Visible<engine::Widget>()) {
            if (widget->raycastTarget && !dynamic_cast<engine::Button*>(widget) &&
                !dynamic_cast<engine::VirtualJoystick*>(widget)) {
                panels.push_back(widget);
            }
        }
        if (panels.empty()) {
            return Frames(1);
        }
        const engine::Rect rect =
            panels[Draw(0, static_cast<int>(panels.size()) - 1)]->ScreenRect(kWidth, kHeight);
        ++counts_.panelDrags;
        lastAction_ = "a panel drag";
        Drag(PointIn(rect), DrawFloat(50.0f, 600.0f), Draw(3, 20));
    }

    void Drag(const engine::Vector2& from, float reach, int frames) {
        const float angle = DrawFloat(0.0f, 6.2831853f);
        const engine::Vector2 direction(std::cos(angle), std::sin(angle));
        const long long finger = NextFinger();
        input_->BeginTouch(finger, from);
        Frames(1);
        for (int frame = 1; frame <= frames; ++frame) {
            const float along = reach * std::min(1.0f, 2.0f * frame / static_cast<float>(frames));
            input_->MoveTouch(finger, from + direction * along);
            Frames(1);
        }
        input_->EndTouch(finger);
        Frames(1);
    }

    // Puts the player at a vehicle's door trigger, so that the enter button shows.
    void WalkToADoor() {
        engine::GameObject* player = scene_.FindWithTag("Player");
        const std::vector<CarDoor*> doors = scene_.FindObjectsOfType<CarDoor>();
        if (!player || doors.empty() || player->transform().parent()) {
            return Frames(1);
        }
        const engine::Vector3 door =
            doors[Draw(0, static_cast<int>(doors.size()) - 1)]->transform().position();
        ++counts_.doorWalks;
        lastAction_ = "a walk to a door";
        player->transform().SetPosition(door + engine::Vector3(0.0f, 0.2f, 0.0f));
        Frames(Draw(5, 20));
    }

    // Types a vehicle's code on the dial pad when it is open, else opens it.
    void DialACode() {
        std::vector<engine::Button*> keys;
        engine::Button* phone = nullptr;
        for (engine::Button* button : Visible<engine::Button>()) {
            const std::string& name = button->gameObject().name();
            keys.push_back(name.rfind("Key ", 0) == 0 ? button : nullptr);
            phone = name == "PhoneButton" ? button : phone;
        }
        std::erase(keys, nullptr);
        const auto key = [&](const std::string& label) -> engine::Button* {
            for (engine::Button* button : keys) {
                if (button->gameObject().name() == "Key " + label) {
                    return button;
                }
            }
            return nullptr;
        };
        if (!key("Dial")) {
            return phone ? Tap(*phone) : Frames(1);
        }
        const auto& codes = DialPad::SpawnCodes();
        const std::string code = codes[Draw(0, static_cast<int>(codes.size()) - 1)];
        ++counts_.dials;
        lastAction_ = "dialling " + code;
        for (char digit : code) {
            if (engine::Button* button = key(std::string(1, digit))) {
                Tap(*button);
            }
        }
        if (engine::Button* dial = key("Dial")) {
            Tap(*dial);
        }
    }

    void Tap(const engine::Button& button) {
        const long long finger = NextFinger();
        input_->BeginTouch(finger, PointIn(button.ScreenRect(kWidth, kHeight)));
        Frames(1);
        input_->EndTouch(finger);
        Frames(1);
    }

    long long NextFinger() { return ++finger_; }

    void Frames(int count) {
        for (int i = 0; i < count && fault_.empty(); ++i) {
            scene_.Step(1.0f / 60.0f);
            ++counts_.frames;
            Check();
        }
    }

    void TakeBaseline() {
        baseline_.clear();
        for (engine::GameObject* root : scene_.RootObjects()) {
            baseline_.insert(root->instanceId());
        }
        ownObjects_ = scene_.objects().size();
        buildIndex_ = scene_.buildIndex();
    }

    void Check() {
        if (scene_.buildIndex() != buildIndex_) {
            TakeBaseline();  // the menu started the game
        }
        for (const auto& object : scene_.objects()) {
            const engine::Vector3 p = object->transform().position();
            const engine::Quaternion q = object->transform().rotation();
            if (!p.IsFinite() || !std::isfinite(q.x) || !std::isfinite(q.y) ||
                !std::isfinite(q.z) || !std::isfinite(q.w)) {
                fault_ = "non-finite pose of " + object->name();
                return;
            }
        }
        const std::vector<engine::LogLine>& lines = log_.lines();
        checkedLines_ = checkedLines_ > lines.size() ? 0 : checkedLines_;  // cleared meanwhile
        for (; checkedLines_ < lines.size(); ++checkedLines_) {
            const engine::LogLine& line = lines[checkedLines_];
            if (line.level == engine::LogLevel::Error) {
                fault_ = "error line in scene " + std::to_string(scene_.buildIndex()) + ": " +
                         line.text + " (after " + lastAction_ + ")";
                return;
            }
        }
        const size_t counted = CountedObjects();
        counts_.mostObjects = std::max(counts_.mostObjects, counted);
        if (counted > ownObjects_ + kSpawnAllowance) {
            fault_ = "objects grew from " + std::to_string(ownObjects_) + " to " +
                     std::to_string(counted);
        }
    }

    engine::LogCapture log_;
    engine::Scene scene_;
    std::mt19937 random_;
    bool dials_;
    engine::InputDevices* input_ = nullptr;
    engine::UiSystem* ui_ = nullptr;
    bool loaded_ = false;
    long long finger_ = 0;
    Counts counts_;
    std::string fault_;
    std::string lastAction_ = "the load";
    size_t checkedLines_ = 0;
    std::set<uint64_t> baseline_;
    size_t ownObjects_ = 0;
    int buildIndex_ = -1;
};

}  // namespace game::monkey
