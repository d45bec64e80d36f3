// tests/support/HeadlessGame.cpp: what of the headless game needs the controller's class, kept out
// of the header so that the tests that only read the run state do not depend on it.
#include "support/HeadlessGame.h"

#include "run/Controller.h"

Controller& HeadlessGame::controller() { return *player().get<Controller>(); }

void HeadlessGame::hover() { controller().gravity = 0; }
