#include "platform/sdl/SceneTarget.h"

#include "platform/sdl/GlApi.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/UiRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

#ifdef __EMSCRIPTEN__
constexpr GLenum kPixelOrder = GL_RGBA;  // the only order WebGL2 takes
#else
// The window's own byte order, so that a software driver copies the pixels without reordering.
constexpr GLenum kPixelOrder = GL_BGRA;
#endif

}  // namespace

bool SceneTarget::make(int width, int height) {
    if (fbo_ && width_ == width && height_ == height) return true;
    drop();
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glGenRenderbuffers(1, &depth_);
    // A texture, which the UI renderer stretches over the target.
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, kPixelOrder, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        drop();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void SceneTarget::drop() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

void SceneTarget::draw(GlRenderer& gl, UiRenderer& ui, const Scene& scene, unsigned target, int width, int height,
                       double scale) {
    const int sw = std::max(1, int(std::lround(width * scale))), sh = std::max(1, int(std::lround(height * scale)));
    if ((sw < width || sh < height) && make(sw, sh)) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl.drawScene(scene, sw, sh);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        // At a whole share (a half, a third) each pixel becomes exactly four or nine, as sharp as the
        // picture was and cheaper than a filtered stretch; other sizes are filtered.
        const bool whole = width % sw == 0 && height % sh == 0 && width / sw == height / sh;
        if (!ui.drawPicture(color_, width, height, whole)) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, whole ? GL_NEAREST : GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, target);
        }
        return;
    }
    if (fbo_) drop();
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    gl.drawScene(scene, width, height);
}
