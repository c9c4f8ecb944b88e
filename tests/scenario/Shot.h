#pragma once
// A screenshot the program wrote, read back for the pixel checks of the windowed tests.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include <stb_image.h>

struct Shot {
    int w = 0, h = 0;
    unsigned char* data = nullptr;
    Shot() = default;
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    ~Shot() { stbi_image_free(data); }
    // Reads the PNG at `path` as RGB; false when it is missing or unreadable.
    bool Load(const std::string& path) {
        stbi_image_free(data);
        int n = 0;
        data = stbi_load(path.c_str(), &w, &h, &n, 3);
        return data != nullptr;
    }
    // Pixels in a box (rows top-down, ends excluded) that pass a colour test.
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int k = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = data + (static_cast<size_t>(y) * w + x) * 3;
                if (test(p[0], p[1], p[2])) ++k;
            }
        }
        return k;
    }
    // The first row from the top, between two columns, that is mostly not sky.
    template <class Test>
    int Horizon(int x0, int x1, Test sky) const {
        for (int y = 0; y < h; ++y) {
            if (Count(x0, y, x1, y + 1, sky) * 2 < x1 - x0) return y;
        }
        return h;
    }
    // The columns of row band y0..y1 holding at least one pixel that passes `test`: leftmost, rightmost.
    template <class Test>
    std::pair<int, int> Extent(int y0, int y1, Test test) const {
        int lo = w, hi = -1;
        for (int x = 0; x < w; ++x) {
            if (Count(x, y0, x + 1, y1, test) > 0) {
                lo = std::min(lo, x);
                hi = x;
            }
        }
        return {lo, hi};
    }
};
