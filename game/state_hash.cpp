/*
 * Reduces a scene to one number for comparing runs. HashSceneState feeds values in a fixed order
 * into an Fnv1a accumulator, so order counts as much as content, and FormatHash makes the result
 * printable.
 */
#include "game/state_hash.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/core/core.h"
#include "platform/core/scene_file.h"

namespace game {
namespace {

class Fnv1a {
  public:
    // Each byte is xored in before the multiply, as FNV-1a defines. Numbers go in as they lie in
    // memory, so the result depends on the machine's byte order.
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
        }
    }
    void Text(std::string_view text) {
        Bytes(text.data(), text.size());
        Bytes("", 1);  // a separator, so "ab"+"c" differs from "a"+"bc"
    }
    template <class T>
    void Value(const T& value) {
        Bytes(&value, sizeof(value));
    }
    void Floats(std::initializer_list<float> values) {
        for (float value : values) {
            // -0 and 0 are the same pose.
            Value(value == 0.0f ? 0.0f : value);
        }
    }
    uint64_t value() const { return hash_; }

  private:
    uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

uint64_t HashSceneState(const engine::Scene& scene) {
    Fnv1a hash;
    hash.Value(engine::Time::frameCount());
    hash.Value(engine::Time::time());
    for (const auto& object : scene.objects()) {
        // Objects marked destroyed can still be in the list; they are left out so that only live
        // ones count.
        if (object->destroyed()) {
            continue;
        }
        hash.Text(object->name());
        hash.Text(object->tag());
        hash.Value(object->layer());
        hash.Value(object->activeSelf());
        const engine::Vector3 p = object->transform().position();
        const engine::Quaternion q = object->transform().rotation();
        hash.Floats({p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        for (engine::Component* component : object->components()) {
            hash.Text(component->type().name);
            hash.Value(component->enabled());
            hash.Text(engine::ReadFields(*component).dump());
        }
    }
    return hash.value();
}

std::string FormatHash(uint64_t hash) {
    // Room for sixteen digits and the terminating zero; 255 gives 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace game
