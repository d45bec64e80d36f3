// The SDL2 window backend arrives here.
namespace sdl_backend {
int placeholder() { return 0; }
}  // namespace sdl_backend
