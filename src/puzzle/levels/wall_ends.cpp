#include "puzzle/levels/wall_ends.h"

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"

namespace mw {

void WallEnds::Describe(TypeBuilder<WallEnds>& t) {
    t.Field("_top", &WallEnds::_top);
    t.Field("_bottom", &WallEnds::_bottom);
}

void WallEnds::OnCreate() {
    PlaceEnds();
}

namespace {

// An end already in place is left untouched, so a piece whose box keeps its authored size has no
// pose change to push to the physics world and steps exactly as before.
void PlaceOnAxis(Transform* end, float y) {
    if (!end) return;
    const glm::vec3 p = end->LocalPosition();
    if (p.y != y) end->SetLocalPosition({p.x, y, p.z});
}

}  // namespace

void WallEnds::PlaceEnds() {
    const BoxCollider* box = GetComponent<BoxCollider>();
    if (!box) {
        Log::Error("WallEnds : \"" + Owner().Name() + "\" has no BoxCollider; its ends stay where they are");
        return;
    }
    const float half = box->Size().y * 0.5f;
    const float y = box->Center().y;
    PlaceOnAxis(_top.Get(), y + half);
    PlaceOnAxis(_bottom.Get(), y - half);
}

}  // namespace mw
