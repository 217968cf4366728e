#include "platform/render/trail_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/render/render_codecs.h"

namespace mw {

void TrailRenderer::Describe(TypeBuilder<TrailRenderer>& t) {
    t.Field("Time", &TrailRenderer::Time).Min(0);
    t.Field("MinVertexDistance", &TrailRenderer::MinVertexDistance).Min(0);
    t.Field("StartWidth", &TrailRenderer::StartWidth).Min(0);
    t.Field("EndWidth", &TrailRenderer::EndWidth).Min(0);
    t.Field("ColorGradient", &TrailRenderer::ColorGradient);
    t.Field("Emitting", &TrailRenderer::Emitting);
    t.Field("Additive", &TrailRenderer::Additive);
}

void TrailRenderer::Clear() {
    _start = 0;
    _count = 0;
}

glm::vec3 TrailRenderer::GetPosition(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= _count) return glm::vec3(0);
    return At(static_cast<std::size_t>(i)).position;
}

double TrailRenderer::PointTime(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= _count) return 0;
    return At(static_cast<std::size_t>(i)).time;
}

void TrailRenderer::OnCreate() {
    // Room for Time's worth of points at a fast display's frame rate, so that a fresh (or pooled)
    // trail does not grow its ring in play; a point is added a frame at most.
    constexpr float kFramesPerSecond = 120;
    const float life = std::isfinite(Time) ? Time : 0;
    const float points = std::clamp(std::ceil(life * kFramesPerSecond) + 4, 16.0f, 4096.0f);
    if (_points.empty()) _points.resize(static_cast<std::size_t>(points));
}

void TrailRenderer::Push(const Point& p) {
    if (_count == _points.size()) {
        // Grow and straighten the ring; steady trails stop growing once they hold Time's worth.
        std::vector<Point> grown;
        grown.reserve(std::max<std::size_t>(16, _points.size() * 2));
        for (std::size_t i = 0; i < _count; ++i) grown.push_back(At(i));
        grown.resize(grown.capacity());
        _points = std::move(grown);
        _start = 0;
    }
    _points[(_start + _count) % _points.size()] = p;
    ++_count;
}

void TrailRenderer::OnLateFrame() {
    const double now = GetEngine().GetClocks().now;
    while (_count > 0 && now - At(0).time > static_cast<double>(Time)) {
        _start = (_start + 1) % _points.size();
        --_count;
    }
    if (!Emitting) return;
    const glm::vec3 head = GetTransform().Position();
    if (_count == 0 || glm::distance(At(_count - 1).position, head) >= MinVertexDistance) Push({head, now});
}

}  // namespace mw
