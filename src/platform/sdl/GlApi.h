// src/platform/sdl/GlApi.h: the GL entry points and the shaders' first lines, per backend.
//
// The desktop draws through OpenGL 3.3 core (libepoxy); the web build through WebGL2, which is
// OpenGL ES 3.0 with GLSL ES 3.00. The renderers' GL calls and shaders are the same for both: only
// the header and the `#version` head with its precision lines differ.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
inline constexpr const char* kGlslHead = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
#include <epoxy/gl.h>
inline constexpr const char* kGlslHead = "#version 330 core\n";
#endif
