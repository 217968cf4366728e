#pragma once

namespace mw {

// Adds the automation driver's outside-service commands to CommandTable::Global():
//   "script_rewarded_video" {"outcome": "reward"|"close_early"|"fail"|"unavailable", "delay": 0}
//   "set_rewarded_video_available" {"available": true}
//   "script_interstitial" {"outcome": "show"|"fail", "delay": 0}
//   "script_purchase" {"outcome": "confirm"|"cancel"|"fail"}
//   "make_sdk_ready", "make_analytics_config_ready"            ready on the next frame
//   "read_service_records" {"service": "analytics"}  -> {"entries": [...]} since the last read; services:
//        analytics, second_analytics, attribution, publisher, ads, purchasing, review, reminders,
//        haptics, browser
//   "read_service_screens"                           -> {"screens": [{kind, title, body, buttons, ...}]}
//   "press_service_button" {"index": 0}              -> {"pressed": bool} on the frontmost screen
// "delay" is in unscaled seconds; 0 keeps the default length of a video or interstitial.
void RegisterServiceCommands();

}  // namespace mw
