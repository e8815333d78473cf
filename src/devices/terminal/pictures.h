// The bytes that show a graphics screen's picture as an image in the terminal.
#pragma once
#include <string>

#include "graphs/graphics.h"
#include "devices/imageproto.h"

namespace terminal {

// The image of a picture covering cols x rows cells from the cursor: a kitty
// or inline image of its PNG (scaled by the terminal), or a sixel image scaled
// here to cells of cellWidth x cellHeight pixels (0: the picture's own).
std::string PictureBytes(const Framebuffer& picture, ImageProtocol protocol, int cols, int rows,
                         int cellWidth, int cellHeight);

}  // namespace terminal
