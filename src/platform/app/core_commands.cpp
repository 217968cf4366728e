// The engine's own automation commands.
#include <cmath>

#include "platform/app/automation_driver.h"
#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/prefs/preference_store.h"

namespace mw {
namespace {

using nlohmann::json;

// One request may run an hour of play at 60 frames a second; longer runs take several requests, so a
// typo cannot hang a script for days.
constexpr long kMaxAdvanceFrames = 216000;

// The transform is tried first and also answers to "Transform", whatever its own type name is.
// Among several components of one type the first is returned. The reference belongs to the object,
// and a failed search throws, so callers need no null check.
Component& FindComponent(SceneObject& o, const std::string& type) {
    if (type == o.GetTransform().TypeName() || type == "Transform") return o.GetTransform();
    for (auto& c : o.Components())
        if (type == c->TypeName()) return *c;
    throw CommandError("\"" + o.Name() + "\" has no component \"" + type + "\"");
}

const TypeInfo& InfoOf(const Component& c) {
    const TypeInfo* info = TypeRegistry::Global().Find(c.TypeName());
    if (!info) throw CommandError(std::string("\"") + c.TypeName() + "\" has no field table");
    return *info;
}

// A null scene becomes JSON null, so commands can answer when no scene is active.
json SceneInfo(const Scene* s) {
    if (!s) return nullptr;
    return {{"name", s->Name()}, {"path", s->Path()}, {"buildIndex", s->BuildIndex()}};
}

// A quit request ends the loop early, so fewer frames may run than were asked for. The frame time
// is read again for each tick, so a change made during one frame applies from the next.
void Advance(Engine& e, long frames) {
    for (long i = 0; i < frames && !e.QuitRequested(); ++i) e.Tick(HeadlessFrameDelta());
}

// JSON has no number for an infinity or a NaN (the writer would put null, which reads as "absent"), yet a
// save from an older build may hold one; it is answered by name, as JavaScript spells it.
json FloatAnswer(float v) {
    if (std::isfinite(v)) return v;
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "Infinity" : "-Infinity";
}

json ClockInfo(Engine& e) {
    const auto& c = e.GetClocks();
    return {{"frame", c.frameCount}, {"now", c.now}, {"unscaledNow", c.unscaledNow}};
}

// Adds an object before its children and passes its path down, so a child Arm under the root Body
// is listed as "Body/Arm". The empty prefix marks a root and avoids a leading slash.
void ListObjects(const SceneObject& o, const std::string& prefix, json& out) {
    const std::string path = prefix.empty() ? o.Name() : prefix + "/" + o.Name();
    json comps = json::array();
    for (auto& c : o.Components()) comps.push_back(c->TypeName());
    out.push_back({{"path", path}, {"active", o.ActiveInHierarchy()}, {"components", comps}});
    for (Transform* t : o.GetTransform().Children()) ListObjects(t->Owner(), path, out);
}

}  // namespace

// Each handler returns the fields that the driver merges into the answer, and throws CommandError
// to make it a failure with that message. An empty object therefore means plain success.
void RegisterCoreCommands() {
    CommandTable& t = CommandTable::Global();
    t.Add("help", "lists the commands", [](Engine&, const json&) {
        json list = json::object();
        for (auto& [name, help] : CommandTable::Global().List()) list[name] = help;
        // The driver handles quit itself and it is not registered here, so it is added to the list
        // by hand.
        list["quit"] = "ends the run";
        return json{{"commands", list}};
    });

    // ---- preferences
    t.Add("set_pref", "{key, int|float|string}: stores a preference", [](Engine& e, const json& r) {
        const auto key = Arg<std::string>(r, "key");
        // When a request holds more than one value, int wins over float and float over string.
        if (r.contains("int"))
            e.Prefs().SetInt(key, Arg<int>(r, "int"));
        else if (r.contains("float"))
            e.Prefs().SetFloat(key, Arg<float>(r, "float"));
        else if (r.contains("string"))
            e.Prefs().SetString(key, Arg<std::string>(r, "string"));
        else
            throw CommandError("give one of \"int\", \"float\", \"string\"");
        return json::object();
    });
    t.Add("get_pref", "{key, type: int|float|string}: reads a preference (absent: null)",
          [](Engine& e, const json& r) {
              const auto key = Arg<std::string>(r, "key");
              const auto type = Arg<std::string>(r, "type", std::string("int"));
              // Tested before the type, so an absent key answers null even when the type is one
              // this command would refuse.
              if (!e.Prefs().HasKey(key)) return json{{"value", nullptr}};
              if (type == "int") return json{{"value", e.Prefs().GetInt(key)}};
              if (type == "float") return json{{"value", FloatAnswer(e.Prefs().GetFloat(key))}};
              if (type == "string") return json{{"value", e.Prefs().GetString(key)}};
              throw CommandError("type is int, float or string");
          });
    t.Add("has_pref", "{key}", [](Engine& e, const json& r) {
        return json{{"value", e.Prefs().HasKey(Arg<std::string>(r, "key"))}};
    });
    t.Add("delete_pref", "{key}", [](Engine& e, const json& r) {
        e.Prefs().DeleteKey(Arg<std::string>(r, "key"));
        return json::object();
    });
    t.Add("delete_all_prefs", "", [](Engine& e, const json&) {
        e.Prefs().DeleteAll();
        return json::object();
    });
    t.Add("flush_prefs", "writes the preference file now", [](Engine& e, const json&) {
        return json{{"written", e.Prefs().Flush()}};
    });

    // ---- scenes and frames
    t.Add("load_scene", "{index} or {path}: loads a scene and runs the frame that carries it out",
          [](Engine& e, const json& r) {
              std::shared_ptr<SceneLoadOperation> op;
              // Has to exist before LoadScene is called, or the error logged by a refused load
              // would be missed.
              LogCapture log;
              if (r.contains("index"))
                  op = e.LoadScene(Arg<int>(r, "index"));
              else
                  op = e.LoadScene(Arg<std::string>(r, "path"));
              // A refused load logs an error at once and changes nothing.
              if (log.Count(LogLevel::Error, "") > 0) throw CommandError(log.Lines().back().text);
              // The load is carried out by a frame, so one must run before the active scene is
              // read for the answer.
              Advance(e, 1);
              return json{{"scene", SceneInfo(e.ActiveScene())}};
          });
    t.Add("scene", "the active scene", [](Engine& e, const json&) {
        return json{{"scene", SceneInfo(e.ActiveScene())}, {"sinceLoad", Time::SinceLevelLoad()}};
    });
    t.Add(
        "advance", "{frames} or {seconds}: runs frames of the headless frame time",
        [](Engine& e, const json& r) {
            long frames = 0;
            // If both are given, frames is used and seconds is ignored.
            if (r.contains("frames")) {
                frames = Arg<long>(r, "frames");
            } else if (r.contains("seconds")) {
                const double seconds = Arg<double>(r, "seconds");
                if (seconds < 0) throw CommandError("cannot go back in time");
                // Checked before rounding, because a huge number would not fit the long that
                // lround returns. At 1/60 second a frame the limit is 216000 / 60 = 3600 seconds.
                if (seconds > kMaxAdvanceFrames * HeadlessFrameDelta())
                    throw CommandError("at most " + std::to_string(kMaxAdvanceFrames) + " frames a request");
                // Rounds to the nearest frame: at 1/60 second a frame, 0.51 seconds is 30.6 and
                // runs 31 frames, while 0.005 is 0.3 and runs none.
                frames = std::lround(seconds / HeadlessFrameDelta());
            } else {
                throw CommandError("give \"frames\" or \"seconds\"");
            }
            // These two checks matter for a count given as frames; one made from seconds is
            // already in range.
            if (frames < 0) throw CommandError("cannot go back in time");
            if (frames > kMaxAdvanceFrames)
                throw CommandError("at most " + std::to_string(kMaxAdvanceFrames) + " frames a request");
            Advance(e, frames);
            return ClockInfo(e);
        });
    t.Add("clock", "frame count and clocks", [](Engine& e, const json&) { return ClockInfo(e); });

    // ---- objects and fields
    t.Add("list_objects", "{scene?: \"persistent\"}: every object, depth-first",
          [](Engine& e, const json& r) {
              json out = json::array();
              // Any other text selects the active scene without an error.
              const bool persistent = Arg<std::string>(r, "scene", std::string()) == "persistent";
              const Scene* s = persistent ? &e.PersistentScene() : e.ActiveScene();
              // With no active scene the answer is an empty list, not a failure.
              if (s)
                  for (SceneObject* root : s->Roots()) ListObjects(*root, "", out);
              return json{{"objects", out}};
          });
    t.Add("read_field", "{path, component, field?}: a field (or all fields) through the type table",
          [](Engine& e, const json& r) {
              SceneObject& o = ObjectArg(e, r);
              Component& c = FindComponent(o, Arg<std::string>(r, "component"));
              const TypeInfo& info = InfoOf(c);
              SaveContext save;
              // The field table works on an untyped pointer to the concrete component. fromBase
              // makes that pointer, since the address of the Component base need not equal the
              // address of the whole object.
              void* p = info.fromBase(&c);
              if (!r.contains("field")) return json{{"fields", WriteFields(info.fields, p, save)}};
              const FieldInfo* f = info.FindField(Arg<std::string>(r, "field"));
              if (!f) throw CommandError("no field \"" + r["field"].get<std::string>() + "\"");
              return json{{"value", f->write(p, save)}};
          });
    t.Add("write_field", "{path, component, field, value}: sets a field as a designer would",
          [](Engine& e, const json& r) {
              SceneObject& o = ObjectArg(e, r);
              Component& c = FindComponent(o, Arg<std::string>(r, "component"));
              const TypeInfo& info = InfoOf(c);
              const FieldInfo* f = info.FindField(Arg<std::string>(r, "field"));
              if (!f) throw CommandError("no field \"" + r["field"].get<std::string>() + "\"");
              // The request is const, and indexing a const JSON object with a missing key is
              // undefined, so presence is checked before r["value"] is used. An explicit null
              // counts as present and goes on to the field's reader.
              if (!r.contains("value")) throw CommandError("missing \"value\"");
              LoadContext ctx("automation", &e.Assets());
              ctx.refScene = e.ActiveScene();
              // Object Door with component type Mover gives the location "Door.Mover".
              ctx.location = o.Name() + "." + info.name;
              // The context only counts errors; their text comes from the log, so the capture must
              // be in place before the field is read.
              LogCapture log;
              f->read(info.fromBase(&c), r["value"], ctx);
              // Has to run before the error count is tested and before the field is written back,
              // so that both take the deferred work into account.
              ctx.RunDeferred();
              // A field written past its setter still reaches the canvas's next layout.
              e.NoteLayoutChange();
              if (ctx.ErrorCount() > 0) throw CommandError(log.Lines().back().text);
              SaveContext save;
              // Answers with the field as it now stands in the component, not with the value that
              // was sent, so a script can see what was really stored.
              return json{{"value", f->write(info.fromBase(&c), save)}};
          });
    t.Add("set_active", "{path, active}", [](Engine& e, const json& r) {
        ObjectArg(e, r).SetActive(Arg<bool>(r, "active"));
        return json::object();
    });

    // ---- log
    t.Add("read_log", "log lines since the last read", [](Engine&, const json&) {
        json lines = json::array();
        // The lines are taken, not just looked at, so a script that needs them later must keep
        // this answer.
        for (const LogLine& l : Log::TakeRecent())
            lines.push_back({{"level", ToString(l.level)}, {"text", l.text}});
        return json{{"lines", lines}};
    });
}

}  // namespace mw
