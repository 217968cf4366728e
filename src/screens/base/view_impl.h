/*
 * Drives a screen's fade as a small state machine. Show and Hide go through Fade, which settles a
 * running fade and then either jumps to the end with EndFade or records a timed one with StartFade
 * for OnFrame to advance. m_IsDisplayed changes only in Init and EndFade, so during a fade it
 * still tells the state before it.
 */
#pragma once
// Member definitions of View<T, Role>. Included only by the .cpp of each base screen, which
// instantiates its View there (template class View<GameView, IGameView>;).
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/ui/ui_group.h"
#include "screens/base/view.h"

namespace mw::BaseTemplate {

template <class T, class Role>
void View<T, Role>::Describe(TypeBuilder<View>& t) {
    t.Field("m_CanvasGroup", &View::m_CanvasGroup);
    t.Field("m_FadeInTime", &View::m_FadeInTime).Min(0);
    t.Field("m_FadeOutTime", &View::m_FadeOutTime).Min(0);
}

template <class T, class Role>
float View<T, Role>::GroupAlpha() const {
    UIGroup* group = m_CanvasGroup.Get();
    // Without a group the alpha follows the displayed flag, so fades still take their time and
    // complete.
    return group ? group->Alpha() : (m_IsDisplayed ? 1.0f : 0.0f);
}

template <class T, class Role>
void View<T, Role>::SetGroupAlpha(float alpha) {
    if (UIGroup* group = m_CanvasGroup.Get()) group->SetAlpha(alpha);
}

template <class T, class Role>
void View<T, Role>::Init() {
    SetGroupAlpha(0);
    if (UIGroup* group = m_CanvasGroup.Get()) {
        group->SetInteractable(false);
        group->SetBlocksInput(false);
    }
    m_IsDisplayed = false;
    m_IsFading = false;
}

template <class T, class Role>
void View<T, Role>::Show(bool isInstant) {
    if (m_IsFading || !m_IsDisplayed) Fade(true, isInstant);
}

template <class T, class Role>
void View<T, Role>::Hide(bool isInstant) {
    if (m_IsFading || m_IsDisplayed) Fade(false, isInstant);
}

template <class T, class Role>
void View<T, Role>::Fade(bool inOrOut, bool isInstant) {
    // A running fade is finished first, so the new one starts from a settled alpha.
    if (m_IsFading) EndFade(!m_IsDisplayed);
    if (isInstant) {
        EndFade(inOrOut);
    } else {
        StartFade(inOrOut);
    }
}

template <class T, class Role>
void View<T, Role>::StartFade(bool inOrOut) {
    m_IsFading = true;
    m_InOrOut = inOrOut;
    m_StartTime = this->GetEngine().GetClocks().now;
    m_SpentTime = 0;
    m_StartAlpha = GroupAlpha();
    m_EndAlpha = inOrOut ? 1.0f : 0.0f;
    // The time shrinks with the alpha left to cover: a fade-in of 0.2 s that starts at alpha 0.25
    // takes 0.75 * 0.2 = 0.15 s. A range of 0 ends on the next OnFrame.
    const float range = inOrOut ? 1.0f - m_StartAlpha : m_StartAlpha;
    m_Duration = static_cast<double>(range) * (inOrOut ? m_FadeInTime : m_FadeOutTime);
}

template <class T, class Role>
void View<T, Role>::EndFade(bool inOrOut) {
    m_IsFading = false;
    SetGroupAlpha(inOrOut ? 1.0f : 0.0f);
    if (UIGroup* group = m_CanvasGroup.Get()) {
        group->SetInteractable(inOrOut);
        group->SetBlocksInput(inOrOut);
    }
    m_IsDisplayed = inOrOut;
}

template <class T, class Role>
void View<T, Role>::OnFrame() {
    if (!m_IsFading) return;
    // This test also keeps the division from a zero duration. At 0.05 s of 0.2 s, k is 0.25; the
    // first frame draws the start alpha, as no time is counted yet.
    if (m_SpentTime < m_Duration) {
        const float k = static_cast<float>(m_SpentTime / m_Duration);
        SetGroupAlpha(m_StartAlpha + (m_EndAlpha - m_StartAlpha) * k);
        // The alpha of a frame uses the time measured on the frame before.
        m_SpentTime = this->GetEngine().GetClocks().now - m_StartTime;
    } else {
        // The fade is settled before the hook runs, so OnFadeComplete sees the final state and may
        // start another fade.
        EndFade(m_InOrOut);
        OnFadeComplete(m_InOrOut);
    }
}

}  // namespace mw::BaseTemplate
