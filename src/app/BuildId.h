// src/app/BuildId.h: the identity of this build, as runs name it ("lanerun-" and 16 hex digits of a
// hash of the sources that decide how a run plays; cmake/BuildId.cmake).
#pragma once

const char* buildId();
