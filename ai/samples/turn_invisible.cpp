/*
 * Swaps the body's material and this object's tag together, keeping the old values in fields so
 * the swap can be undone. OnStart and the key handler both go through Invisible() and Appear(),
 * which flip the shared state flag. Appear() puts back whatever the latest Invisible() saved, so
 * the two calls have to alternate.
 */
#include "ai/samples/turn_invisible.h"

#include "platform/core/field_codecs.h"
#include "platform/input/input.h"
#include "platform/render/dynamic_renderer.h"
#include "platform/render/mesh_renderer.h"

namespace TarvixAIDemo {
namespace {

// An unset source is skipped, and a sound still playing runs on instead of restarting.
void PlayUnlessPlaying(const engine::Handle<engine::AudioSource>& audio) {
    if (audio && !audio->isPlaying()) {
        audio->Play();
    }
}

}  // namespace

void TurnInvisible::Describe(engine::TypeBuilder<TurnInvisible>& t) {
    t.Field("body", &TurnInvisible::body)
        .Field("invisibleMat", &TurnInvisible::invisibleMat)
        .Field("invisibleAudio", &TurnInvisible::invisibleAudio)
        .Field("returnAudio", &TurnInvisible::returnAudio)
        .Field("invisibleOnStart", &TurnInvisible::invisibleOnStart)
        .Field("state", &TurnInvisible::state)
        .Field("defaultTag", &TurnInvisible::defaultTag)
        .Field("defaultMat", &TurnInvisible::defaultMat)
        .Operation("Invisible", &TurnInvisible::Invisible)
        .Operation("Appear", &TurnInvisible::Appear);
}

void TurnInvisible::OnStart() {
    if (invisibleOnStart) {
        Invisible();
    }
}

void TurnInvisible::OnUpdate() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Space)) {
        return;
    }
    if (state) {
        Appear();
    } else {
        Invisible();
    }
}

void TurnInvisible::Invisible() {
    state = true;
    // Tag and material are saved before they are overwritten below; saved afterwards, they would
    // be the hidden ones and Appear() would change nothing.
    defaultTag = gameObject().tag();
    defaultMat = BodyMaterial();
    SetBodyMaterial(invisibleMat);
    gameObject().SetTag(kHiddenTag);
    PlayUnlessPlaying(invisibleAudio);
}

void TurnInvisible::Appear() {
    state = false;
    SetBodyMaterial(defaultMat);
    gameObject().SetTag(defaultTag);
    PlayUnlessPlaying(returnAudio);
}

// Only the first material of a mesh renderer is remembered; the result is null when body is unset
// or has neither renderer.
std::shared_ptr<engine::Material> TurnInvisible::BodyMaterial() const {
    if (!body) {
        return nullptr;
    }
    if (auto* mesh = body->GetComponent<engine::MeshRenderer>();
        mesh && !mesh->sharedMaterials.empty()) {
        return mesh->sharedMaterials.front();
    }
    if (auto* dynamic = body->GetComponent<engine::DynamicRenderer>()) {
        return dynamic->material;
    }
    return nullptr;
}

// Without a body or renderer this does nothing, yet the callers still flip the state and the tag.
void TurnInvisible::SetBodyMaterial(const std::shared_ptr<engine::Material>& material) const {
    if (!body) {
        return;
    }
    if (auto* mesh = body->GetComponent<engine::MeshRenderer>()) {
        mesh->SetSharedMaterial(material);
    } else if (auto* dynamic = body->GetComponent<engine::DynamicRenderer>()) {
        dynamic->material = material;
    }
}

}  // namespace TarvixAIDemo
