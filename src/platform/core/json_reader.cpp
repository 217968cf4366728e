#include "platform/core/json_reader.h"

namespace mw {

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error) {
    using nlohmann::json;
    bool tooDeep = false;
    // The callback parser sees every container as it opens, with the number of containers around it;
    // refusing one drops it and everything inside without building it.
    const json::parser_callback_t limitDepth = [&tooDeep](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    try {
        json doc = json::parse(text.begin(), text.end(), limitDepth, /*allow_exceptions=*/true);
        if (tooDeep) {
            if (error) *error = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            return std::nullopt;
        }
        return doc;
    } catch (const json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace mw
