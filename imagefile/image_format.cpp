/*
 * Matches a name against BMP and PNG, ignoring case, and leaves out unchanged when neither fits.
 */
#include "imagefile/image_format.h"

#include "base/number_text.h"

namespace pixloom {

bool ParseImageFormat(std::string_view name, ImageFormat& out) {
    if (EqualsNoCase(name, "BMP")) {
        out = ImageFormat::Bmp;
        return true;
    }
    if (EqualsNoCase(name, "PNG")) {
        out = ImageFormat::Png;
        return true;
    }
    return false;
}

}  // namespace pixloom
