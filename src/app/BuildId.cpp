/*
 * Hands out the build identity defined in BuildIdValue.h as a constant.
 */
#include "app/BuildId.h"

#include "BuildIdValue.h"

const char* buildId() { return LANERUN_BUILD_ID; }
