#include "devices/terminal/pictures.h"

#include <algorithm>

namespace terminal {

namespace {

// The framebuffer scaled to w x h: a target pixel is lit when any source pixel
// it covers is lit, so that thin lines survive a reduction.
Framebuffer Scaled(const Framebuffer& fb, int w, int h) {
    if (w == fb.width && h == fb.height) return fb;
    Framebuffer out;
    out.Resize(w, h);
    for (int y = 0; y < h; ++y) {
        const int y0 = y * fb.height / h, y1 = std::max(y0 + 1, (y + 1) * fb.height / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * fb.width / w, x1 = std::max(x0 + 1, (x + 1) * fb.width / w);
            bool lit = false;
            for (int sy = y0; sy < y1 && !lit; ++sy)
                for (int sx = x0; sx < x1 && !lit; ++sx) lit = fb.Get(sx, sy);
            out.Set(x, y, lit);
        }
    }
    return out;
}

}  // namespace

std::string PictureBytes(const Framebuffer& picture, ImageProtocol protocol, int cols, int rows,
                         int cellWidth, int cellHeight) {
    switch (protocol) {
        case ImageProtocol::Kitty:
            return KittyDeleteImages() + EncodeKittyImage(EncodePng(picture, PngInk::WhiteOnBlack), cols, rows);
        case ImageProtocol::InlineImages:
            return EncodeInlineImage(EncodePng(picture, PngInk::WhiteOnBlack), cols, rows);
        default: {
            const int cellW = cellWidth > 0 ? cellWidth : picture.width / cols;
            const int cellH = cellHeight > 0 ? cellHeight : picture.height / std::max(rows, 1);
            return EncodeSixel(Scaled(picture, cols * cellW, rows * cellH));
        }
    }
}

}  // namespace terminal
