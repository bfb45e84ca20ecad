/*
 * Draws the debug window with Dear ImGui and routes window events between it and the game.
 * ProcessEvent feeds ImGui while the overlay is visible, and DrawOverlay then builds and draws one
 * ImGui frame from the current scene. The object tree sets the selection, and the inspector reads
 * the selected object's fields as JSON and hands each to an editor that writes changes straight
 * back to the component. The scene and the selection are borrowed pointers, and nothing is drawn
 * until a scene is set.
 */
#include "platform/render/debug_overlay.h"

#include <SDL.h>
#include <imgui.h>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_file.h"

namespace engine {
namespace {

// One editor per field kind; values the editor cannot show are printed as JSON.
void EditField(Component& component, const std::string& name, const Json& value) {
    Json edited = value;
    bool changed = false;
    // ImGui shows only the part before "##" but uses the whole label as the widget's identity, so
    // two components that both have a "color" field do not share one editor.
    const std::string label = name + "##" + std::to_string(component.instanceId());
    if (value.is_boolean()) {
        bool flag = value.get<bool>();
        changed = ImGui::Checkbox(label.c_str(), &flag);
        edited = flag;
    } else if (value.is_number_integer()) {
        // This test comes before is_number, which also holds for integers; a whole number
        // therefore stays a 64-bit integer when written back and is not rounded through a float.
        long long number = value.get<long long>();
        changed = ImGui::DragScalar(label.c_str(), ImGuiDataType_S64, &number);
        edited = number;
    } else if (value.is_number()) {
        float number = value.get<float>();
        changed = ImGui::DragFloat(label.c_str(), &number, 0.05f);
        edited = number;
    } else if (value.is_string()) {
        char text[256];
        std::snprintf(text, sizeof(text), "%s", value.get<std::string>().c_str());
        changed = ImGui::InputText(label.c_str(), text, sizeof(text));
        edited = std::string(text);
    } else if (value.is_array() && value.size() >= 2 && value.size() <= 4 &&
               std::all_of(value.begin(), value.end(),
                           [](const Json& v) { return v.is_number(); })) {
        float parts[4] = {};
        for (size_t i = 0; i < value.size(); ++i) {
            parts[i] = value[i].get<float>();
        }
        // The element count is passed on and only that many parts are copied back, so a
        // three-number vector stays three long. An array of five numbers falls through to the text
        // branch.
        changed = ImGui::DragScalarN(label.c_str(), ImGuiDataType_Float, parts,
                                     static_cast<int>(value.size()), 0.05f);
        edited = Json::array();
        for (size_t i = 0; i < value.size(); ++i) {
            edited.push_back(parts[i]);
        }
    } else {
        ImGui::Text("%s: %s", name.c_str(), value.dump().c_str());
    }
    std::string error;
    // Writes only in a frame where the widget reports a change; the inspector reads the fields
    // afresh every frame.
    if (changed && !WriteField(component, name, edited, error)) {
        ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", error.c_str());
    }
}

}  // namespace

DebugOverlay::DebugOverlay(void* sdlWindow, void* glContext) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // With no file name, ImGui neither loads nor saves window positions on disk.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow), glContext);
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

DebugOverlay::~DebugOverlay() {
    // Both backends keep their state in the ImGui context, so they shut down before it is
    // destroyed.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool DebugOverlay::ProcessEvent(const void* sdlEvent) {
    const auto* event = static_cast<const SDL_Event*>(sdlEvent);
    // Ignoring key repeats makes a held F1 toggle once instead of flickering.
    if (event->type == SDL_KEYDOWN && event->key.keysym.scancode == SDL_SCANCODE_F1 &&
        !event->key.repeat) {
        visible_ = !visible_;
        return true;
    }
    if (!visible_) {
        return false;
    }
    ImGui_ImplSDL2_ProcessEvent(event);
    const ImGuiIO& io = ImGui::GetIO();
    const bool mouse = event->type == SDL_MOUSEBUTTONDOWN || event->type == SDL_MOUSEBUTTONUP ||
                       event->type == SDL_MOUSEMOTION || event->type == SDL_MOUSEWHEEL;
    const bool keys =
        event->type == SDL_KEYDOWN || event->type == SDL_KEYUP || event->type == SDL_TEXTINPUT;
    // ImGui sees the event either way, but the game loses it only when ImGui wants that device,
    // for example while the pointer is over the window or a text field has focus.
    return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
}

void DebugOverlay::DrawOverlay(Painter2D&, int, int) {
    // Taken before the visibility test, so a request to inspect an object opens a hidden overlay.
    if (GameObject* wanted = TakeInspectionRequest()) {
        selected_ = wanted;
        visible_ = true;
    }
    if (!visible_ || !scene_) {
        return;
    }
    // ImGui needs this order: backend frames, then its own, then the widgets, and Render before
    // the draw data is fetched.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    DrawWindows();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DebugOverlay::DrawWindows() {
    ImGui::SetNextWindowSize(ImVec2(420, 560), ImGuiCond_FirstUseEver);
    ImGui::Begin("Debug (F1)");
    // A frame of 0.02 seconds reads as 20.00 ms and 50 per second; zero, the value before any time
    // is set, shows a rate of 0 instead of dividing by it.
    ImGui::Text("frame %.2f ms (%.0f per second), %zu objects", frameSeconds_ * 1000.0f,
                frameSeconds_ > 0.0f ? 1.0f / frameSeconds_ : 0.0f, scene_->objects().size());
    if (ImGui::CollapsingHeader("Objects", ImGuiTreeNodeFlags_DefaultOpen)) {
        // A std::function because the lambda calls itself for the children, which a plain auto
        // lambda cannot do by name.
        std::function<void(GameObject&)> node = [&](GameObject& object) {
            const bool leaf = object.transform().childCount() == 0;
            ImGuiTreeNodeFlags flags = leaf ? ImGuiTreeNodeFlags_Leaf : 0;
            if (selected_ == &object) {
                flags |= ImGuiTreeNodeFlags_Selected;
            }
            const bool open =
                ImGui::TreeNodeEx(static_cast<void*>(&object), flags, "%s%s", object.name().c_str(),
                                  object.activeSelf() ? "" : " (inactive)");
            if (ImGui::IsItemClicked()) {
                selected_ = &object;
            }
            if (open) {
                for (int i = 0; i < object.transform().childCount(); ++i) {
                    node(object.transform().GetChild(i)->gameObject());
                }
                ImGui::TreePop();
            }
        };
        for (GameObject* root : scene_->RootObjects()) {
            node(*root);
        }
    }
    // The selection is a bare address, so it is matched against the scene's objects and never
    // dereferenced itself.
    for (const auto& object : scene_->objects()) {
        if (object.get() != selected_ || object->destroyed()) {
            continue;
        }
        if (ImGui::CollapsingHeader("Inspector", ImGuiTreeNodeFlags_DefaultOpen)) {
            bool active = object->activeSelf();
            if (ImGui::Checkbox("active", &active)) {
                object->SetActive(active);
            }
            for (Component* component : object->components()) {
                ImGui::Separator();
                ImGui::TextUnformatted(component->type().name.c_str());
                const Json fields = ReadFields(*component);
                for (const auto& [name, value] : fields.items()) {
                    EditField(*component, name, value);
                }
            }
        }
    }
    ImGui::End();
}

void DebugOverlay::ReleaseGpuObjects() {
    ImGui_ImplOpenGL3_DestroyDeviceObjects();
}

}  // namespace engine
