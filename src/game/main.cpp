/*
 * Hands the command line and the game's setup to RunApplication.
 */
#include "game/game_registry.h"
#include "platform/app/application.h"

int main(int argc, char** argv) { return mw::RunApplication(argc, argv, mw::game::MakeGameSetup()); }
