/*
 * Keeps a string and mirrors it into two optional labels. Typed input and calls from code both go
 * through SetText, which cuts, compares and stores the text, refreshes the labels and then raises
 * the event. Focus is not stored here: the canvas system holds it.
 */
#include "platform/ui/text_field.h"

#include "platform/core/field_codec.h"
#include "platform/ui/canvas_system.h"
#include "platform/ui/label.h"
#include "platform/ui/utf8.h"

namespace mw {

void TextField::Describe(TypeBuilder<TextField>& t) {
    t.Field("Text", &TextField::_text);
    t.Property<int>(
        "CharacterLimit", [](const TextField& f) { return f.CharacterLimit(); },
        [](TextField& f, int v) { f.SetCharacterLimit(v); });
    t.Field("TextLabel", &TextField::_textLabel);
    t.Field("Placeholder", &TextField::_placeholder);
}

// Loading writes _text directly, past SetText, so the labels are brought in line here, without an
// event.
void TextField::OnStart() {
    Refresh();
}

void TextField::SetText(std::string text) {
    if (_characterLimit > 0) {
        std::u32string cps;
        utf8::Decode(text, cps);
        // Counts codepoints, not bytes, so no character is split: with a limit of 3, "héllo"
        // becomes "hél", which is 4 bytes.
        if (cps.size() > static_cast<std::size_t>(_characterLimit)) {
            text.clear();
            for (std::size_t i = 0; i < static_cast<std::size_t>(_characterLimit); ++i)
                utf8::Append(cps[i], text);
        }
    }
    // Compared after the cut, so typing into a full field raises nothing.
    if (text == _text) return;
    _text = std::move(text);
    Refresh();
    OnValueChanged.Raise(_text);
}

bool TextField::IsFocused() const {
    return System().Focused() == this;
}
void TextField::Focus() {
    System().SetFocus(this);
}
void TextField::Unfocus() {
    if (IsFocused()) System().SetFocus(nullptr);
}

void TextField::Submit() {
    Unfocus();
    OnSubmit.Raise(_text);
}

Label* TextField::TextLabel() const {
    return _textLabel.Get();
}
void TextField::SetTextLabel(Label* label) {
    _textLabel = Ref<Label>(label);
    Refresh();
}
Label* TextField::Placeholder() const {
    return _placeholder.Get();
}
void TextField::SetPlaceholder(Label* label) {
    _placeholder = Ref<Label>(label);
    Refresh();
}

void TextField::Type(std::string_view utf8Text, bool backspace, bool enter) {
    std::string next = _text;
    // Backspace acts before the new characters: "abc" with a backspace and "d" gives "abd".
    if (backspace) utf8::PopBack(next);
    for (char c : utf8Text)
        if (c != '\n' && c != '\r') next.push_back(c);
    SetText(std::move(next));
    if (enter) Submit();
}

void TextField::Refresh() {
    if (Label* l = _textLabel.Get()) l->SetText(_text);
    if (Label* p = _placeholder.Get()) p->SetEnabled(_text.empty());
}

}  // namespace mw
