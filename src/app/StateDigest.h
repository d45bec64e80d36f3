// src/app/StateDigest.h: a fingerprint of a run, frame after frame, to the last bit.
//
// Each frame adds the run's traced variables (time, the runner's place, speed, distance, coins and
// flags) and every object of the scene (its name, whether it is active, its local position,
// rotation and scale), as their exact bits. Two runs with the same digest went through the same
// states; one bit of one float apart in any frame and the digests differ. `sim` prints it as
// "state_digest": how runs replayed by another build (the web's) are shown to be the same run.
#pragma once

#include <cstdint>
#include <string>

class Scene;

class StateDigest {
public:
    void addFrame(const Scene& scene, long long frame);
    // 16 hex digits.
    std::string hex() const;

private:
    void bytes(const void* p, std::size_t n);
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }

    std::uint64_t h_ = 14695981039346656037ull;  // FNV-1a's offset basis
};
