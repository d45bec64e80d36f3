#include "pickups/GPSManager.h"

void GPSManager::SignOUT() {}
void GPSManager::ShowLeaders() {}
