/*
 * Holds an on/off state and lets a group switch off its other members when one turns on. Once a
 * toggle is created, its state changes pass through Apply, which stores the state, updates the
 * checkmark, tells the group and then raises the event. Toggle and group refer to each other, so
 * OnCreate and SetGroup keep both sides in step.
 */
#include "platform/ui/toggle.h"

#include <algorithm>

#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/ui/graphic.h"

namespace mw {

void Toggle::Describe(TypeBuilder<Toggle>& t) {
    t.Field("IsOn", &Toggle::_isOn);
    t.Field("Group", &Toggle::_group);
    t.Field("Checkmark", &Toggle::_checkmark);
}

void Toggle::OnCreate() {
    // Fields are loaded before the creation step: join the authored group and show the authored state.
    if (ToggleGroup* g = _group.Get()) g->Add(*this);
    if (Graphic* c = Checkmark()) c->SetEnabled(_isOn);
    // If several members are loaded as on, the last one created stays on, because it switches off
    // those that joined before it.
    if (_isOn)
        if (ToggleGroup* g = _group.Get()) g->TurnedOn(*this);
}

Graphic* Toggle::Checkmark() const {
    return _checkmark.Get();
}

void Toggle::SetCheckmark(Graphic* g) {
    _checkmark = Ref<Graphic>(g);
    if (g) g->SetEnabled(_isOn);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = _group.Get(); old == group)
        return;
    else if (old)
        old->Remove(*this);
    _group = Ref<ToggleGroup>(group);
    if (group) {
        group->Add(*this);
        // A toggle that joins while on wins over the member that was on.
        if (_isOn) group->TurnedOn(*this);
    }
}

void Toggle::SetIsOn(bool on) {
    Apply(on, true);
}
// Only this toggle's own event is held back; a group member switched off as a result still raises
// its event.
void Toggle::SetIsOnWithoutNotify(bool on) {
    Apply(on, false);
}

void Toggle::Apply(bool on, bool notify) {
    if (_isOn == on) return;
    _isOn = on;
    if (Graphic* c = Checkmark()) c->SetEnabled(on);
    // The new state is already stored here, so with A on and B clicked, A raises false while B
    // reads as on, and then B raises true.
    if (on)
        if (ToggleGroup* g = _group.Get()) g->TurnedOn(*this);
    if (notify) OnValueChanged.Raise(on);
}

void Toggle::HandleClick() {
    if (_isOn) {
        ToggleGroup* g = _group.Get();
        // The check sits here and not in Apply because TurnedOn must be able to switch members off
        // through SetIsOn(false).
        if (g && !g->AllowSwitchOff()) return;
        SetIsOn(false);
    } else {
        SetIsOn(true);
    }
}

void ToggleGroup::Describe(TypeBuilder<ToggleGroup>& t) {
    t.Field("AllowSwitchOff", &ToggleGroup::_allowSwitchOff);
}

void ToggleGroup::Add(Toggle& t) {
    for (auto& r : _toggles)
        if (r == &t) return;
    // Drops references to toggles that no longer exist before the list grows.
    std::erase_if(_toggles, [](const Ref<Toggle>& r) { return !r; });
    _toggles.push_back(Ref<Toggle>(t));
}

void ToggleGroup::Remove(Toggle& t) {
    std::erase_if(_toggles, [&](const Ref<Toggle>& r) { return !r || r == &t; });
}

void ToggleGroup::TurnedOn(Toggle& on) {
    // Copy: switching one off raises its event, whose subscriber may change the group.
    std::vector<Ref<Toggle>> members = _toggles;
    for (auto& r : members)
        if (Toggle* t = r.Get(); t && t != &on && t->IsOn()) t->SetIsOn(false);
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (auto& r : _toggles)
        if (Toggle* t = r.Get(); t && t->IsOn()) return t;
    return nullptr;
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (auto& r : _toggles)
        if (Toggle* t = r.Get()) out.push_back(t);
    return out;
}

void ToggleGroup::OnStart() {
    if (_allowSwitchOff || ActiveToggle()) return;
    for (auto& r : _toggles)
        if (Toggle* t = r.Get()) {
            t->SetIsOn(true);
            return;
        }
}

}  // namespace mw
