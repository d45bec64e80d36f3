// src/platform/runtime/Time.h: the frame clock, written by the frame loop and read by everyone.
#pragma once

struct Time {
    static inline float deltaTime = 0;           // scaled frame time (the fixed step inside a physics step)
    static inline float unscaledDeltaTime = 0;   // frame time before the time scale
    static inline float smoothDeltaTime = 0;     // scaled frame time, smoothed over recent frames
    static inline float timeScale = 1;           // 0 stops physics steps and makes the frame time 0
    static inline float fixedDeltaTime = 0.02f;  // physics step, in scaled time
    static inline double time = 0;               // scaled game time at the end of this frame
    static inline double unscaledTime = 0;
    // Seconds since the game was launched by the wall clock, whatever the frames took (a window
    // playing in real time: since the program or the page started); on a fixed frame clock, the
    // unscaled time of the frames run.
    static inline double realtimeSinceStartup = 0;
    static inline long long frameCount = 0;  // frames are counted from 1
    static inline int targetFrameRate = -1;  // -1: as fast as the display allows
    static inline int vSyncCount = 1;

    static void reset() {
        deltaTime = unscaledDeltaTime = smoothDeltaTime = 0;
        timeScale = 1;
        fixedDeltaTime = 0.02f;
        time = unscaledTime = realtimeSinceStartup = 0;
        frameCount = 0;
        targetFrameRate = -1;
        vSyncCount = 1;
    }
};
