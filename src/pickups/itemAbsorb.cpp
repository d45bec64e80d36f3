#include "pickups/itemAbsorb.h"
