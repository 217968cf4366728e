#pragma once
// TextField: one line of text typed on the keyboard. A press on it focuses it (a press anywhere else
// takes the focus away); while focused, typed text is appended (up to CharacterLimit codepoints, 0 for
// no limit), Backspace removes the last codepoint and Enter submits and unfocuses. The text is shown
// by its text label; the placeholder label (optional) is shown instead while the text is empty.
#include <string>

#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace mw {

class Label;

class TextField : public Selectable {
    MW_COMPONENT(TextField, Selectable)

  public:
    static void Describe(TypeBuilder<TextField>& t);

    Event<const std::string&> OnValueChanged;
    Event<const std::string&> OnSubmit;

    const std::string& Text() const { return _text; }
    // Cut to CharacterLimit; raises OnValueChanged when it changes.
    void SetText(std::string text);
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit) { _characterLimit = limit < 0 ? 0 : limit; }
    bool IsFocused() const;
    void Focus();
    void Unfocus();
    // As Enter does.
    void Submit();

    Label* TextLabel() const;
    void SetTextLabel(Label* label);
    Label* Placeholder() const;
    void SetPlaceholder(Label* label);

    void OnStart() override;

  protected:
    friend class CanvasSystem;
    void HandlePressDown() override { Focus(); }
    void HandleClick() override {}
    // Typing of this frame, from the canvas's Input phase.
    void Type(std::string_view utf8, bool backspace, bool enter);

  private:
    void Refresh();
    std::string _text;
    int _characterLimit = 0;
    Ref<Label> _textLabel;
    Ref<Label> _placeholder;
};

}  // namespace mw
