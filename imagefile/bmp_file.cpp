/*
 * Both functions have empty bodies, so calling either does nothing.
 */
#include "imagefile/bmp_file.h"

namespace pixloom {

void SaveImageFile(Program&) {}
void LoadImageFile(Program&, const std::string&) {}

}  // namespace pixloom
