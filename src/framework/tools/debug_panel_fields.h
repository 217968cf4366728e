#pragma once
// The widgets of the level variables debug panel. A widget edits one reflected field of an object
// (the leveling variables asset): reading it through the field's table and writing it back at
// once, so the next reader of the asset sees the change. Gauges hold a number with optional bounds;
// a value outside them, or not finite, is refused and changes nothing. Text is parsed the same way
// everywhere ("1.5", never "1,5"). Main thread.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/event.h"
#include "platform/core/type_info.h"

namespace mw::BaseTemplate {

// Where a widget draws its rows: a column of rows from the top of the panel downwards.
struct DebugPanelLayout {
    float left = 0, width = 0;
    float top = 0;  // screen pixels, origin at the bottom left
    float rowHeight = 40;
    float fontSize = 24;
    // The next row's rectangle; moves down.
    float NextRow() {
        top -= rowHeight;
        return top;
    }
};

template <class TValue>
class Gauge {
  public:
    virtual ~Gauge() = default;
    TValue Value() const { return _value; }
    void SetValue(TValue value) {
        if (!IsValid(value)) return;
        _value = value;
        ValueUpdated.Raise(value);
    }
    virtual bool IsValid(TValue value) const;

    bool hasMinValue = false;
    bool hasMaxValue = false;
    TValue minValue{};
    TValue maxValue{};
    Event<TValue> ValueUpdated;

  protected:
    TValue _value{};
};

class FloatGauge : public Gauge<float> {
  public:
    FloatGauge();
    float Step() const { return _step; }
    void SetStep(float step);
    // Parses the text and sets the value when it is a number; anything else changes nothing.
    void SubmitValue(std::string_view text);
    void SubmitStep(std::string_view text);
    void Dec() { SetValue(_value - _step); }
    void Inc() { SetValue(_value + _step); }
    const std::string& ValueText() const { return valueField; }
    const std::string& StepText() const { return stepField; }

    static std::string Format(float v);  // three decimals
    static bool Parse(std::string_view text, float& out);

  private:
    float _step = 0.1f;
    std::string valueField;
    std::string stepField;
};

class IntGauge : public Gauge<int> {
  public:
    IntGauge();
    void Dec() { SetValue(_value - 1); }
    void Inc() { SetValue(_value + 1); }
    const std::string& ValueText() const { return valueText; }

  private:
    std::string valueText;
};

class DebugPanelField {
  public:
    virtual ~DebugPanelField() = default;
    const std::string& FieldName() const { return fieldName; }
    const FieldInfo* Field() const { return _field; }
    virtual void InitFromField(const FieldInfo& field, void* vars);
    // The field's current value in its JSON form.
    nlohmann::json ValueJson() const;
    // Sets the value from JSON (or, for numbers, from text); false when it does not fit or is refused.
    virtual bool Write(const nlohmann::json& value) = 0;
    virtual bool WriteText(std::string_view text) = 0;
    virtual void Draw(DebugPanelLayout& layout) = 0;
    // Float gauges follow the panel's step.
    virtual void SetStep(float) {}
    virtual std::string TypeLabel() const = 0;

  protected:
    std::string fieldName;
    const FieldInfo* _field = nullptr;
    void* _owner = nullptr;
};

template <class TValue>
class DebugPanelFieldOf : public DebugPanelField {
  public:
    TValue Value() const;
    void SetValue(TValue value);
    virtual bool IsValid(TValue) const { return true; }
    void InitFromField(const FieldInfo& field, void* vars) override;
    Event<TValue> ValueUpdated;
};

class DebugPanelFieldBool : public DebugPanelFieldOf<bool> {
  public:
    DebugPanelFieldBool();
    bool Write(const nlohmann::json& value) override;
    bool WriteText(std::string_view text) override;
    void Draw(DebugPanelLayout& layout) override;
    std::string TypeLabel() const override { return "bool"; }
    bool toggle = false;
};

class DebugPanelFieldFloat : public DebugPanelFieldOf<float> {
  public:
    DebugPanelFieldFloat();
    void InitFromField(const FieldInfo& field, void* vars) override;
    bool IsValid(float v) const override { return gauge.IsValid(v); }
    bool Write(const nlohmann::json& value) override;
    bool WriteText(std::string_view text) override;
    void Draw(DebugPanelLayout& layout) override;
    void SetStep(float step) override { gauge.SetStep(step); }
    std::string TypeLabel() const override { return "float"; }
    FloatGauge gauge;
};

class DebugPanelFieldInt : public DebugPanelFieldOf<int> {
  public:
    DebugPanelFieldInt();
    void InitFromField(const FieldInfo& field, void* vars) override;
    bool IsValid(int v) const override { return gauge.IsValid(v); }
    bool Write(const nlohmann::json& value) override;
    bool WriteText(std::string_view text) override;
    void Draw(DebugPanelLayout& layout) override;
    std::string TypeLabel() const override { return "int"; }
    IntGauge gauge;
};

template <int N>
class DebugPanelFieldVector : public DebugPanelFieldOf<std::conditional_t<N == 2, glm::vec2, glm::vec3>> {
  public:
    using Vec = std::conditional_t<N == 2, glm::vec2, glm::vec3>;
    DebugPanelFieldVector();
    bool Write(const nlohmann::json& value) override;
    bool WriteText(std::string_view text) override;
    void Draw(DebugPanelLayout& layout) override;
    void SetStep(float step) override {
        for (FloatGauge& g : gauges) g.SetStep(step);
    }
    std::string TypeLabel() const override { return N == 2 ? "vec2" : "vec3"; }
    FloatGauge gauges[N];  // x, y (, z)
};

using DebugPanelFieldVector2 = DebugPanelFieldVector<2>;
using DebugPanelFieldVector3 = DebugPanelFieldVector<3>;

}  // namespace mw::BaseTemplate
