#pragma once
// View<T, Role>: the base of every screen. A screen is a full-screen panel under one UI group; the
// view fades that group in and out on the game clock (so a fade stands still at time scale 0) and
// makes the screen the scene singleton T (any component reaches the in-game screen as
// GameView::Instance()). Role is the screen role the screen manager holds it under.
//
// Fade contract:
// - Init: hidden (alpha 0, not interactable, not blocking input).
// - Show on a shown screen that is not fading, or Hide on a hidden one, changes nothing.
// - A fade cut short by another Show/Hide is first put at its end at once (no OnFadeComplete);
//   the new fade then takes the part of the full time that its alpha range covers.
// - OnFadeComplete(in) follows a timed fade that ran to its end, on the frame after its end
//   alpha; never an instant change.
// - A screen that fades in takes no input until its fade ends; one that fades out keeps it until
//   its fade ends.
// Derived screens that override Init, Show or OnFrame call the base version.
// Member definitions live in view_impl.h; each screen's .cpp instantiates its View explicitly.
#include "framework/roles/screen_roles.h"
#include "framework/state/mono_singleton.h"
#include "platform/core/ref.h"

namespace mw {
class UIGroup;
}

namespace mw::BaseTemplate {

template <class T, class Role = IView>
class View : public MonoSingleton<T>, public Role {
  public:
    using Super = MonoSingleton<T>;
    static void Describe(TypeBuilder<View>& t);

    void Init() override;
    void Show(bool isInstant) override;
    void Hide(bool isInstant) override;
    virtual void OnFadeComplete(bool inOrOut) {}

    // Runs the fade; derived screens that add their own per-frame step call this.
    void OnFrame() override;

    void Fade(bool inOrOut, bool isInstant);
    void StartFade(bool inOrOut);
    void EndFade(bool inOrOut);

    bool IsDisplayed() const { return m_IsDisplayed; }
    bool IsFading() const { return m_IsFading; }
    UIGroup* CanvasGroup() const { return m_CanvasGroup.Get(); }
    void SetCanvasGroup(UIGroup* group) { m_CanvasGroup = group; }

    // Designer values.
    Ref<UIGroup> m_CanvasGroup;
    float m_FadeInTime = 0.2f;   // seconds of a full fade-in
    float m_FadeOutTime = 0.2f;  // seconds of a full fade-out

  protected:
    float GroupAlpha() const;
    void SetGroupAlpha(float alpha);

    bool m_IsDisplayed = false;
    bool m_IsFading = false;
    bool m_InOrOut = false;
    double m_StartTime = 0;  // game clock
    double m_SpentTime = 0;
    float m_StartAlpha = 0;
    float m_EndAlpha = 0;
    double m_Duration = 0;
};

}  // namespace mw::BaseTemplate
