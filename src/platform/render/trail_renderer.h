#pragma once
// TrailRenderer: a ribbon behind a moving object. Each frame (OnLateFrame, game clock) it adds a
// point when the object moved at least MinVertexDistance and drops points older than Time seconds.
// Width and colour run from the head (0, the object) to the tail (1, the oldest point): width from
// StartWidth to EndWidth, colour and alpha by ColorGradient. Points are kept headless too.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/component.h"
#include "platform/render/gradient.h"

namespace mw {

class Material;

class TrailRenderer : public Component {
    MW_COMPONENT(TrailRenderer, Component)

  public:
    static void Describe(TypeBuilder<TrailRenderer>& t);

    float Time = 0.5f;  // seconds a point lives
    float MinVertexDistance = 0.1f;
    float StartWidth = 0.3f;
    float EndWidth = 0.0f;
    Gradient ColorGradient;
    // New points are added only while emitting; old ones still fade out.
    bool Emitting = true;
    // Additive blending (glowing trails) instead of alpha blending.
    bool Additive = false;

    void SetColorGradient(const Gradient& g) { ColorGradient = g; }
    const Gradient& GetColorGradient() const { return ColorGradient; }
    void SetEmitting(bool on) { Emitting = on; }

    // Removes every point.
    void Clear();
    // Points from the oldest to the newest; the head (the object's position) is not among them.
    int PositionCount() const { return static_cast<int>(_count); }
    glm::vec3 GetPosition(int i) const;
    double PointTime(int i) const;

    void OnCreate() override;
    void OnEnable() override { Clear(); }
    void OnLateFrame() override;

  private:
    struct Point {
        glm::vec3 position;
        double time;
    };
    const Point& At(std::size_t i) const { return _points[(_start + i) % _points.size()]; }
    void Push(const Point& p);
    std::vector<Point> _points;  // ring buffer
    std::size_t _start = 0;
    std::size_t _count = 0;
};

}  // namespace mw
