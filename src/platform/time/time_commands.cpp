/*
 * Registers three commands in the global table, one to set the time scale and two to read the
 * clocks of the engine passed to the call. A bad value raises CommandError before the clocks are
 * changed.
 */
#include "platform/time/time_commands.h"

#include <cmath>

#include "platform/core/command_table.h"
#include "platform/core/engine.h"

namespace mw {

void RegisterTimeCommands() {
    CommandTable& table = CommandTable::Global();
    table.Add("set_time_scale", "set the global time scale: {\"value\": 2}",
              [](Engine& engine, const nlohmann::json& request) -> nlohmann::json {
                  // The contains test must come first, since operator[] on a const json needs the
                  // key to exist. It also turns away a request that is not an object.
                  if (!request.contains("value") || !request["value"].is_number())
                      throw CommandError("\"value\" must be a number");
                  const double value = request["value"].get<double>();
                  if (!std::isfinite(value) || value < 0)
                      throw CommandError("\"value\" must be a finite number >= 0");
                  engine.GetClocks().timeScale = static_cast<float>(value);
                  // Answers with the stored float rather than the number sent, so the caller sees
                  // any rounding.
                  return {{"value", engine.GetClocks().timeScale}};
              });
    table.Add("read_time_scale", "the global time scale",
              [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
                  return {{"value", engine.GetClocks().timeScale}};
              });
    table.Add("read_clocks", "game clock, unscaled clock and frame count",
              [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
                  const Clocks& c = engine.GetClocks();
                  return {
                      {"now", c.now},     {"unscaledNow", c.unscaledNow},     {"frameCount", c.frameCount},
                      {"delta", c.delta}, {"unscaledDelta", c.unscaledDelta}, {"timeScale", c.timeScale}};
              });
}

}  // namespace mw
