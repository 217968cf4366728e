/*
 * Keeps the log call of UIManagerBase::ChangeView outside the template, so the header needs no log
 * include.
 */
#include "framework/game_manager/ui_manager.h"

#include "platform/core/log.h"

namespace mw::BaseTemplate {

void LogViewNotFound() {
    Log::Warning("View not found");
}

}  // namespace mw::BaseTemplate
