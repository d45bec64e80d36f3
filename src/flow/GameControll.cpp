#include "flow/GameControll.h"
