/*
 * Turns pointer events on one button into launch attempts on the spawners of its colour. Init sets
 * the colour and fills the spawner list; until then the physics step and LaunchAll have nothing to
 * act on. A tap fires on release, while a hold sets a flag that OnFrame turns into one attempt per
 * frame. The button doesn't limit the rate itself: MarbleSpawner::TryLaunch decides whether an
 * attempt fires.
 */
#include "puzzle/spawners/emitter_button.h"

#include "framework/leveling/leveling_variables.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/tween/tween.h"
#include "puzzle/marbles/puzzle_context.h"
#include "puzzle/spawners/marble_spawner.h"

namespace mw {

void EmitterButton::Describe(TypeBuilder<EmitterButton>& t) {
    t.Field("_color", &EmitterButton::_color);
    t.Field("_renderer", &EmitterButton::_renderer);
    t.Field("_particles", &EmitterButton::_particles);
    t.Field("_buttonCover", &EmitterButton::_buttonCover);
}

void EmitterButton::OnCreate() {
    _animator = Owner().GetComponentInChildren<Animator>(true);
    _spawner.clear();
    _mb = MarbleColor::Load(_color);
}

void EmitterButton::Init(AssetRef<MarbleColor> mb) {
    if (!mb) {
        Log::Error("EmitterButton : \"" + Owner().Name() + "\" was given no colour");
        return;
    }
    _mb = std::move(mb);
    _color = _mb->Type;
    for (const Ref<MeshRenderer>& r : _renderer)
        if (MeshRenderer* mr = r.Get()) mr->SetMaterial(0, _mb->ButtonMateral);
    // Binds the spawners present at this moment and appends them to the list, which only OnCreate
    // clears, so Init belongs once per button and after the spawners exist.
    GetEngine().ForEachOf<MarbleSpawner>([this](MarbleSpawner& s) {
        if (s.Color() == _color) _spawner.emplace_back(&s);
    });
}

// One bound spawner that can't launch is enough to grey the whole button. The current material is
// compared first, so it is set once and not on every step.
void EmitterButton::OnPhysicsStep() {
    if (_spawner.empty() || !_mb) return;
    bool blocked = false;
    for (const Ref<MarbleSpawner>& s : _spawner)
        if (MarbleSpawner* sp = Alive(s); sp && !sp->CanLaunch()) blocked = true;
    if (!blocked) return;
    for (const Ref<MeshRenderer>& r : _renderer)
        if (MeshRenderer* mr = r.Get(); mr && mr->GetMaterial(0) != _mb->ButtonGreyMaterial)
            mr->SetMaterial(0, _mb->ButtonGreyMaterial);
}

void EmitterButton::SetPressedLook(bool pressed) {
    if (Animator* a = _animator.Get(); a && a->Controller) a->SetBool("pressed", pressed);
}

void EmitterButton::LaunchAll() {
    // By index: a launch can create objects, never spawners, but the list is not ours to trust.
    for (std::size_t i = 0; i < _spawner.size(); ++i)
        if (MarbleSpawner* s = Alive(_spawner[i])) s->TryLaunch();
}

void EmitterButton::OnPointerDown() {
    if (!PuzzleContext::InGame() || PuzzleContext::Succeeded()) return;
    if (ParticleSystem* p = _particles.Get()) p->Play();
    SetPressedLook(true);
    if (PuzzleContext::Tuning().AllowHold) _pressed = true;
}

void EmitterButton::OnFrame() {
    if (!PuzzleContext::LossShown() && PuzzleContext::InGame()) {
        if (_pressed) LaunchAll();
    } else {
        // Dropping the hold here means that launching doesn't resume by itself when play does; the
        // player has to press again.
        _pressed = false;
    }
}

void EmitterButton::OnPointerUpAsButton() {
    _pressed = false;
    SetPressedLook(false);
    if (PuzzleContext::LossShown()) return;
    // Counts the release once, however many spawners it reaches and whether or not any of them
    // fires. LaunchAll can run outside play because TryLaunch checks the state again.
    if (PuzzleContext::InGame() && !PuzzleContext::Succeeded()) ++_presses;
    LaunchAll();
}

// Sliding off the button ends the press without a launch, since only a release over it fires.
void EmitterButton::OnPointerExit() {
    _pressed = false;
    SetPressedLook(false);
}

void EmitterButton::OpenCover() {
    SkinnedMeshRenderer* cover = _buttonCover.Get();
    if (!cover) return;
    Tween::LocalRotate(cover->GetTransform(), glm::vec3(-85, 0, 0), 1.0f).SetDelay(1.0f);
    // The cover may be destroyed during the delay or the tween, so both callbacks test this
    // reference: a lost cover reads as 0 and writes are skipped.
    Ref<SkinnedMeshRenderer> ref(cover);
    Tween::To<float>(
        cover, [ref] { return ref ? ref->GetBlendShapeWeight(0) : 0.0f; },
        [ref](float w) {
            if (ref) ref->SetBlendShapeWeight(0, w);
        },
        0.0f, 1.0f)
        .SetDelay(1.0f);
}

}  // namespace mw
