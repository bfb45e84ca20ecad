/*
 * Pushes mesh vertices around an impact point to leave dents. A collision is reduced to its first
 * contact and a force from 0 to 1, then takes the same path as a direct request: each mesh in the
 * list chosen at start is dented in turn. `OnStart` has to run first, since it fills that list and
 * sets the squared range.
 */
#include "vehicles/damage.h"

#include "platform/core/field_codecs.h"

#include <cmath>

using engine::Quaternion;
using engine::Vector3;

void Damage::Describe(engine::TypeBuilder<Damage>& t) {
    t.Field("maxMoveDelta", &Damage::maxMoveDelta)
        .Field("maxCollisionStrength", &Damage::maxCollisionStrength)
        .Field("YforceDamp", &Damage::YforceDamp)
        .Field("demolutionRange", &Damage::demolutionRange)
        .Field("impactDirManipulator", &Damage::impactDirManipulator)
        .Field("optionalMeshList", &Damage::optionalMeshList);
}

void Damage::OnStart() {
    meshfilters.clear();
    if (!optionalMeshList.empty()) {
        meshfilters = optionalMeshList;
    } else {
        for (engine::MeshFilter* filter :
             gameObject().GetComponentsInChildren<engine::MeshFilter>()) {
            meshfilters.emplace_back(filter);
        }
    }
    // Squared once here so that the range test on each vertex needs no square root; a later change
    // to `demolutionRange` has no effect until this runs again.
    sqrDemRange = demolutionRange * demolutionRange;
}

void Damage::OnCollisionBegin(const engine::Collision& collision) {
    if (collision.contacts.empty()) {
        return;
    }
    Vector3 velocity = collision.relativeVelocity;
    velocity.y *= YforceDamp;
    const engine::ContactPoint& contact = collision.contacts.front();
    const Vector3 towardsCentre = (transform().position() - contact.point).normalized();
    // A head-on horizontal hit at 20 m/s with the default 50 gives 0.4. A normal that points away
    // from the centre gives a negative product, which clamps to 0.
    const float strength = engine::Mathf::Clamp01(
        velocity.magnitude() * Vector3::Dot(contact.normal, towardsCentre) / maxCollisionStrength);
    OnMeshForce(contact.point, strength);
}

void Damage::OnMeshForce(const engine::Vector4& originPosAndForce) {
    OnMeshForce(Vector3(originPosAndForce.x, originPosAndForce.y, originPosAndForce.z),
                originPosAndForce.w);
}

void Damage::OnMeshForce(const Vector3& originPos, float force) {
    // A non-finite request would write non-finite vertices: it dents nothing.
    if (!std::isfinite(force) || !originPos.IsFinite()) {
        return;
    }
    force = engine::Mathf::Clamp01(force);
    for (const engine::Handle<engine::MeshFilter>& filter : meshfilters) {
        DentMesh(*filter, originPos, force);
    }
}

void Damage::DentMesh(engine::MeshFilter& filter, const Vector3& originPos, float force) {
    engine::Mesh* mesh = filter.mesh();
    if (!mesh) {
        throw engine::MissingReference("\"" + filter.gameObject().name() + "\" has no mesh");
    }
    std::vector<Vector3> vertices = mesh->vertices;
    const Vector3 ownScale = transform().localScale();
    const Vector3 ownPosition = transform().position();
    const Quaternion toLocal = Quaternion::Inverse(transform().rotation());
    const Vector3 filterPosition = filter.transform().position();
    const Quaternion filterRotation = filter.transform().rotation();
    for (Vector3& vertex : vertices) {
        const Vector3 world = filterPosition + filterRotation * Vector3::Scale(vertex, ownScale);
        const Vector3 fromImpact = world - originPos;
        const float squaredDistance = Vector3::Dot(fromImpact, fromImpact);
        // Written as a negation so that a NaN distance is skipped too.
        if (!(squaredDistance < sqrDemRange)) {
            continue;
        }
        Vector3 towardsCentre = ownPosition - world;
        towardsCentre.y = 0.0f;
        const Vector3 direction =
            Vector3::Slerp(fromImpact, towardsCentre, impactDirManipulator).normalized();
        // Halfway to the edge, 0.25 m of 0.5, the falloff is 1 - 0.0625 / 0.25 = 0.75, so force
        // 0.4 moves the vertex by 0.3 with the default `maxMoveDelta`.
        const float falloff = 1.0f - engine::Mathf::Clamp01(squaredDistance / sqrDemRange);
        const float delta = force * falloff * maxMoveDelta;
        vertex += toLocal * (direction * delta);
    }
    // The edited copy goes back whole, and the bounds are recomputed because moved vertices can
    // lie outside the old ones.
    mesh->vertices = std::move(vertices);
    mesh->RecalculateBounds();
    mesh->MarkChanged();
}
