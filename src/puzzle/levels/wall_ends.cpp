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

void WallEnds::PlaceEnds() {
    const BoxCollider* box = GetComponent<BoxCollider>();
    if (!box) {
        Log::Error("WallEnds : \"" + Owner().Name() + "\" has no BoxCollider; its ends stay where they are");
        return;
    }
    const float half = box->Size().y * 0.5f;
    const float y = box->Center().y;
    if (Transform* top = _top.Get()) top->SetLocalPosition({top->LocalPosition().x, y + half, top->LocalPosition().z});
    if (Transform* bottom = _bottom.Get())
        bottom->SetLocalPosition({bottom->LocalPosition().x, y - half, bottom->LocalPosition().z});
}

}  // namespace mw
