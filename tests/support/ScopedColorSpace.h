#pragma once

// The project's colour space for one test (0 gamma, 1 linear); the source
// before it comes back at the end.
class ScopedColorSpace
{
public:
    explicit ScopedColorSpace(int space);
    ~ScopedColorSpace();
    ScopedColorSpace(const ScopedColorSpace&) = delete;
    ScopedColorSpace& operator=(const ScopedColorSpace&) = delete;
};
