#pragma once
// Bumper: sits above a stop; slows down each marble entering its zone once and squashes it along
// _marbleSize of path (x and y only) on its way into the stop. A bumper whose stop below is done lets
// marbles pass untouched. The stop below is the first one a ray straight down (length 1) meets.
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Marble;
class MarbleStop;

class Bumper : public Component {
    MW_COMPONENT(Bumper, Component)

  public:
    static void Describe(TypeBuilder<Bumper>& t);

    MarbleStop* StopUnder() const { return _stopUnder.Get(); }
    Marble* Current() const { return _current.Get(); }

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

  private:
    void FindStopUnder();

    float _marbleSize = 2;
    std::vector<Ref<Marble>> _doneMarbles;
    Ref<Marble> _current;
    glm::vec3 _startMarblePos{0};
    Ref<MarbleStop> _stopUnder;
};

}  // namespace mw
