/*
 * Implements the tuning widgets, each of which edits one reflected field. InitFromField binds a
 * widget; after that the value is read and written as JSON through the field's own functions. In
 * the numeric widgets, gauge and field are tied by events in both directions: a gauge change is
 * stored by the widget's SetValue, and a stored value is pushed back into the gauge. The loop ends
 * because the gauge's handler writes only when its value differs from the field's. Bounds must be
 * set before the first value is announced, since the gauge checks it against them.
 */
#include "framework/tools/debug_panel_fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/devgui/dev_gui.h"

namespace mw::BaseTemplate {

namespace {

template <class T>
bool Finite(T v) {
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(v);
    return true;
}

template <class T>
nlohmann::json ToJson(const T& v) {
    if constexpr (std::is_same_v<T, glm::vec2>) {
        return nlohmann::json::array({v.x, v.y});
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return nlohmann::json::array({v.x, v.y, v.z});
    } else {
        return v;
    }
}

// Strict about JSON types: an int takes 2 but not 2.0, a bool does not take 1, and a vector needs
// an array of exactly its own length. A vector that fails part-way may already have changed `out`.
template <class T>
bool FromJson(const nlohmann::json& j, T& out) {
    if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3>) {
        constexpr int n = std::is_same_v<T, glm::vec2> ? 2 : 3;
        if (!j.is_array() || j.size() != n) return false;
        for (int i = 0; i < n; ++i) {
            if (!j[i].is_number()) return false;
            out[i] = j[i].get<float>();
        }
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_same_v<T, int>) {
        if (!j.is_number_integer()) return false;
        out = j.get<int>();
        return true;
    } else {
        if (!j.is_number()) return false;
        out = j.get<T>();
        return true;
    }
}

// A button drawn with `label` whose identity is the field's name, so equal labels stay apart.
bool RowButton(float x, float y, float w, float h, std::string_view label, const std::string& id,
               float font) {
    return DevGui::Button(ScreenRect{x, y, w, h}, std::string(label) + "##" + id, font);
}

void Row(DebugPanelLayout& l, const std::string& label, const std::string& value) {
    // NextRow lowers l.top, so buttons drawn afterwards at l.top share this row: with top 400 and
    // rowHeight 40 both sit at 360. The label ends at 62% of the width and the buttons start at
    // 64%.
    const float y = l.NextRow();
    DevGui::Label(ScreenRect{l.left, y, l.width * 0.62f, l.rowHeight}, label + "  " + value, l.fontSize);
}

}  // namespace

template <class TValue>
bool Gauge<TValue>::IsValid(TValue value) const {
    // Needed before the bounds: NaN compares false with both and would pass them.
    if (!Finite(value)) return false;
    if (hasMinValue && value < minValue) return false;
    if (hasMaxValue && value > maxValue) return false;
    return true;
}

// The template's IsValid is defined in this file, so the value types other files use are
// instantiated here.
template class Gauge<float>;
template class Gauge<int>;

FloatGauge::FloatGauge() {
    // A refused value raises nothing, so the text keeps showing the last accepted one.
    ValueUpdated.Subscribe([this](float v) { valueField = Format(v); });
    SetStep(0.1f);
    valueField = Format(_value);
}

void FloatGauge::SetStep(float step) {
    if (!std::isfinite(step)) return;
    _step = step;
    stepField = Format(step);
}

std::string FloatGauge::Format(float v) {
    // The longest finite float needs a sign, 39 digits and ".000", 44 characters plus the
    // terminator.
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return text;
}

bool FloatGauge::Parse(std::string_view text, float& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars accepts no leading plus sign, so it is dropped here, like the spaces above.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    // The whole text must be consumed: "1,5" stops at the comma and is refused, although `out`
    // then already holds 1. Use `out` only when the result is true.
    return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

void FloatGauge::SubmitValue(std::string_view text) {
    float v = 0;
    if (Parse(text, v)) SetValue(v);
}

void FloatGauge::SubmitStep(std::string_view text) {
    float v = 0;
    if (Parse(text, v)) SetStep(v);
}

IntGauge::IntGauge() {
    ValueUpdated.Subscribe([this](int v) { valueText = std::to_string(v); });
    valueText = "0";
}

void DebugPanelField::InitFromField(const FieldInfo& field, void* vars) {
    // Both pointers are kept, not copies, so the field description and the object must outlive the
    // widget.
    _field = &field;
    _owner = vars;
    const auto& tag = field.tags.debugPanel;
    fieldName = tag && !tag->displayName.empty() ? tag->displayName : field.name;
}

nlohmann::json DebugPanelField::ValueJson() const {
    // FromJson refuses null for each value type, so Value() of an unbound widget is zero or false.
    if (!_field || !_owner) return nullptr;
    SaveContext save;
    return _field->write(_owner, save);
}

template <class TValue>
TValue DebugPanelFieldOf<TValue>::Value() const {
    TValue v{};
    FromJson(ValueJson(), v);
    return v;
}

template <class TValue>
void DebugPanelFieldOf<TValue>::SetValue(TValue value) {
    if (!_field || !_owner || !IsValid(value)) return;
    LoadContext ctx("LevelVariablesDebugPanel", nullptr);
    ctx.location = fieldName;
    // Stored before the event is raised: the gauge handlers compare with Value() and would write
    // again if it still held the old value.
    _field->read(_owner, ToJson(value), ctx);
    ValueUpdated.Raise(value);
}

template <class TValue>
void DebugPanelFieldOf<TValue>::InitFromField(const FieldInfo& field, void* vars) {
    DebugPanelField::InitFromField(field, vars);
    const TValue v = Value();
    // Announces the loaded value without writing it. One outside the bounds stays in the field
    // unannounced, and the gauge keeps its own value.
    if (IsValid(v)) ValueUpdated.Raise(v);
}

template class DebugPanelFieldOf<bool>;
template class DebugPanelFieldOf<float>;
template class DebugPanelFieldOf<int>;
template class DebugPanelFieldOf<glm::vec2>;
template class DebugPanelFieldOf<glm::vec3>;

// ---- bool ----

DebugPanelFieldBool::DebugPanelFieldBool() {
    ValueUpdated.Subscribe([this](bool v) {
        if (toggle != v) toggle = v;
    });
}

bool DebugPanelFieldBool::Write(const nlohmann::json& value) {
    bool v = false;
    if (!FromJson(value, v)) return false;
    SetValue(v);
    return true;
}

bool DebugPanelFieldBool::WriteText(std::string_view text) {
    if (text == "true" || text == "false") return Write(text == "true");
    return false;
}

void DebugPanelFieldBool::Draw(DebugPanelLayout& l) {
    Row(l, fieldName, "");
    if (RowButton(l.left + l.width * 0.64f, l.top, l.width * 0.34f, l.rowHeight, toggle ? "on" : "off",
                  fieldName, l.fontSize))
        SetValue(!toggle);
}

// ---- float ----

DebugPanelFieldFloat::DebugPanelFieldFloat() {
    // With 1 in the field and the gauge set to 2, SetValue stores 2 and sets the gauge again; this
    // handler then finds 2 in the field and stops.
    gauge.ValueUpdated.Subscribe([this](float v) {
        if (v != Value()) SetValue(v);
    });
    ValueUpdated.Subscribe([this](float v) { gauge.SetValue(v); });
}

void DebugPanelFieldFloat::InitFromField(const FieldInfo& field, void* vars) {
    const FieldTags& tags = field.tags;
    gauge.hasMinValue = tags.min.has_value();
    gauge.hasMaxValue = tags.max.has_value();
    gauge.minValue = tags.min.value_or(0);
    gauge.maxValue = tags.max.value_or(0);
    // Comes after the bounds, because the base call raises the first value into the gauge.
    DebugPanelFieldOf<float>::InitFromField(field, vars);
}

bool DebugPanelFieldFloat::Write(const nlohmann::json& value) {
    float v = 0;
    if (!FromJson(value, v) || !IsValid(v)) return false;
    // Setting the gauge is enough: its event stores the value in the field.
    gauge.SetValue(v);
    return true;
}

bool DebugPanelFieldFloat::WriteText(std::string_view text) {
    float v = 0;
    // Checked here because SubmitValue does not report a refusal.
    if (!FloatGauge::Parse(text, v) || !IsValid(v)) return false;
    gauge.SubmitValue(text);
    return true;
}

void DebugPanelFieldFloat::Draw(DebugPanelLayout& l) {
    Row(l, fieldName, gauge.ValueText());
    const float w = l.width * 0.16f;
    if (RowButton(l.left + l.width * 0.64f, l.top, w, l.rowHeight, "-", fieldName, l.fontSize)) gauge.Dec();
    if (RowButton(l.left + l.width * 0.82f, l.top, w, l.rowHeight, "+", fieldName, l.fontSize)) gauge.Inc();
}

// ---- int ----

DebugPanelFieldInt::DebugPanelFieldInt() {
    gauge.ValueUpdated.Subscribe([this](int v) {
        if (v != Value()) SetValue(v);
    });
    ValueUpdated.Subscribe([this](int v) { gauge.SetValue(v); });
}

void DebugPanelFieldInt::InitFromField(const FieldInfo& field, void* vars) {
    const FieldTags& tags = field.tags;
    gauge.hasMinValue = tags.min.has_value();
    gauge.hasMaxValue = tags.max.has_value();
    // Rounded inwards, so fractional bounds never admit an integer outside them: 0.5 to 3.7
    // becomes 1 to 3.
    gauge.minValue = static_cast<int>(std::ceil(tags.min.value_or(0)));
    gauge.maxValue = static_cast<int>(std::floor(tags.max.value_or(0)));
    DebugPanelFieldOf<int>::InitFromField(field, vars);
}

bool DebugPanelFieldInt::Write(const nlohmann::json& value) {
    int v = 0;
    if (!FromJson(value, v) || !IsValid(v)) return false;
    gauge.SetValue(v);
    return true;
}

bool DebugPanelFieldInt::WriteText(std::string_view text) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    // Stricter than the float parser: spaces and a leading plus are refused, as are "2.5", which
    // stops at the dot, and numbers too large for int.
    if (text.empty() || r.ec != std::errc() || r.ptr != end) return false;
    return Write(v);
}

void DebugPanelFieldInt::Draw(DebugPanelLayout& l) {
    Row(l, fieldName, gauge.ValueText());
    const float w = l.width * 0.16f;
    if (RowButton(l.left + l.width * 0.64f, l.top, w, l.rowHeight, "-", fieldName, l.fontSize)) gauge.Dec();
    if (RowButton(l.left + l.width * 0.82f, l.top, w, l.rowHeight, "+", fieldName, l.fontSize)) gauge.Inc();
}

// ---- vectors ----

template <int N>
DebugPanelFieldVector<N>::DebugPanelFieldVector() {
    for (int i = 0; i < N; ++i) {
        // A gauge knows one component, so the current vector is read, that component replaced and
        // the whole written back.
        this->gauges[i].ValueUpdated.Subscribe([this, i](float v) {
            Vec current = this->Value();
            if (current[i] == v) return;
            current[i] = v;
            this->SetValue(current);
        });
    }
    // The field already holds the whole new vector here. Going from (1, 2) to (3, 4), the x gauge
    // raises 3, finds 3 stored and returns, so no half-updated vector is written.
    this->ValueUpdated.Subscribe([this](Vec v) {
        for (int i = 0; i < N; ++i) this->gauges[i].SetValue(v[i]);
    });
}

template <int N>
bool DebugPanelFieldVector<N>::Write(const nlohmann::json& value) {
    Vec v{};
    if (!FromJson(value, v)) return false;
    // All components are checked before storing, so one bad component leaves the vector unchanged.
    for (int i = 0; i < N; ++i)
        if (!this->gauges[i].IsValid(v[i])) return false;
    this->SetValue(v);
    return true;
}

template <int N>
bool DebugPanelFieldVector<N>::WriteText(std::string_view) {
    // Vectors have no text form; they are written as a JSON array such as [1, 2].
    return false;
}

template <int N>
void DebugPanelFieldVector<N>::Draw(DebugPanelLayout& l) {
    static constexpr const char* kAxes[] = {"x", "y", "z"};
    Row(l, this->fieldName, "");
    const float w = l.width * 0.16f;
    for (int i = 0; i < N; ++i) {
        Row(l, std::string("    ") + kAxes[i], this->gauges[i].ValueText());
        // The axis is part of the id, which keeps the buttons of x, y and z apart.
        const std::string id = this->fieldName + "." + kAxes[i];
        if (RowButton(l.left + l.width * 0.64f, l.top, w, l.rowHeight, "-", id, l.fontSize))
            this->gauges[i].Dec();
        if (RowButton(l.left + l.width * 0.82f, l.top, w, l.rowHeight, "+", id, l.fontSize))
            this->gauges[i].Inc();
    }
}

template class DebugPanelFieldVector<2>;
template class DebugPanelFieldVector<3>;

}  // namespace mw::BaseTemplate
