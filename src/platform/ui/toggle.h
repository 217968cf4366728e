#pragma once
// Toggle: an on/off switch flipped by a click. Its checkmark graphic (optional) is drawn only while
// on. In a ToggleGroup at most one toggle is on; unless the group allows switching off, clicking the
// one that is on leaves it on.
#include <vector>

#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace mw {

class ToggleGroup;

class Toggle : public Selectable {
    MW_COMPONENT(Toggle, Selectable)

  public:
    static void Describe(TypeBuilder<Toggle>& t);

    // Raised with the new state on every change made by a click or SetIsOn.
    Event<bool> OnValueChanged;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* Group() const { return _group.Get(); }
    void SetGroup(ToggleGroup* group);
    Graphic* Checkmark() const;
    void SetCheckmark(Graphic* g);

    void OnCreate() override;

  protected:
    void HandleClick() override;

  private:
    void Apply(bool on, bool notify);
    bool _isOn = false;
    Ref<ToggleGroup> _group;
    Ref<Graphic> _checkmark;
};

class ToggleGroup : public Component {
    MW_COMPONENT(ToggleGroup, Component)

  public:
    static void Describe(TypeBuilder<ToggleGroup>& t);

    bool AllowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool on) { _allowSwitchOff = on; }
    // The first live toggle of the group that is on, or nullptr.
    Toggle* ActiveToggle() const;
    // Members in the order they joined (live ones only).
    std::vector<Toggle*> Toggles() const;

    // Without switch-off, a group with no toggle on turns its first one on (no event is lost: it is
    // raised as for SetIsOn).
    void OnStart() override;

  private:
    friend class Toggle;
    void Add(Toggle& t);
    void Remove(Toggle& t);
    void TurnedOn(Toggle& t);
    bool _allowSwitchOff = false;
    std::vector<Ref<Toggle>> _toggles;
};

}  // namespace mw
