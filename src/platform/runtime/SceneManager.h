// src/platform/runtime/SceneManager.h: loading scenes from the build list, immediately or in the background.
#pragma once

#include <memory>
#include <string>

// A background scene load: its progress runs 0..1; once isDone is set the new scene replaces the
// current one at the end of the next frame.
class AsyncOperation {
public:
    float progress = 0;
    bool isDone = false;
};

class SceneManager {
public:
    // The scene is replaced at the end of the frame. An index or name the build list lacks loads nothing.
    static void LoadScene(int index);
    static void LoadScene(const std::string& name);
    // Loads over the next frames, reporting progress; the scene is replaced once it is done.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static const std::string& activeSceneName();
};

// The application around the game.
class Application {
public:
    static void Quit();
    // Opens an address in the system browser (the address comes from settings).
    static void OpenURL(const std::string& url);
};
