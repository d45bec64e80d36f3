/*
 * Forwards signing in and out to the current game service, while the other two buttons only open
 * panels.
 */
#include "pickups/GPSManager.h"

#include "platform/services/GameService.h"

void GPSManager::SignOUT() { GameService::current().signOut(); }
void GPSManager::SignIN() { GameService::current().signIn(); }

void GPSManager::ShowLeaders() {
    if (leadersPanel) leadersPanel->setActive(true);
}

void GPSManager::ShowAchievements() {
    if (achievementsPanel) achievementsPanel->setActive(true);
}
