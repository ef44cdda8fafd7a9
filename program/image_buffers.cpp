#include "program/image_buffers.h"

#include <algorithm>
#include <new>
#include <optional>

#include "engine/host.h"
#include "program/generation.h"
#include "program/program.h"

namespace pixloom {
namespace {

bool AllocateBuffer(Program& p, PixelBuffer& buffer, int32_t width, int32_t height,
                    const std::function<bool()>& stopped = {}) {
    if (!AllocatePixels(p.images, buffer.pixels, width, height, stopped)) return false;
    buffer.width = width;
    buffer.height = height;
    buffer.present = true;
    return true;
}

void Free(PixelBuffer& buffer) {
    std::vector<uint8_t>().swap(buffer.pixels);
    buffer.present = false;
    buffer.width = buffer.height = 0;
}

// The image of width x height (raised to the least size): a new block, or pixels when
// given and the size was kept.
bool AllocateImageOf(Program& p, std::vector<uint8_t>* pixels, int width, int height) {
    if (p.settings.Generating) return false;  // the generation writes into it
    // The sizes are 16-bit settings: 40000 arrives as -25536 and is raised like any
    // other small width, so ImageWidth and ImageHeight always name the buffer's size.
    const int asked = width, askedHeight = height;
    width = std::max<int>(static_cast<int16_t>(width), 32);
    height = std::max<int>(static_cast<int16_t>(height), 20);
    PixelBuffer& image = p.images.image;
    const bool given = pixels && width == asked && height == askedHeight &&
                       pixels->size() == static_cast<size_t>(width) * static_cast<size_t>(height);
    // A size this machine cannot hold (with the undo copy and what the screen keeps of
    // it) is refused before anything is freed or taken: the picture there stays, and
    // the settings go on naming its size.
    if (!ImageFitsMemory(p.images, width, height, p.host.KeepsUndo(), given)) {
        p.host.ShowMessage("Error allocating image buffer", "Status", MessageButtons::Ok, MessageIcon::None);
        if (image.present) {
            p.settings.ImageWidth = static_cast<int16_t>(image.width);
            p.settings.ImageHeight = static_cast<int16_t>(image.height);
        }
        return false;
    }
    if (p.images.undo.valid && p.images.undo.source == BufferId::Image) DiscardUndo(p);
    FreeImage(p);
    // The windows stay alive while a large image is cleared: the hourglass shows (the
    // window takes no command meanwhile) and the abort check runs between the parts.
    std::optional<BusyCursor> busy;
    bool stopped = false;
    const auto stop = [&] {
        if (!busy) busy.emplace(p.host);
        stopped = AbortCheck(p);
        return stopped;
    };
    if (given) {
        image.pixels.swap(*pixels);
        image.width = width;
        image.height = height;
        image.present = true;
    } else if (!AllocateBuffer(p, image, width, height, stop)) {
        if (!stopped)
            p.host.ShowMessage("Error allocating image buffer", "Status", MessageButtons::Ok,
                               MessageIcon::None);
        return false;
    }
    p.settings.ImageWidth = static_cast<int16_t>(width);
    p.settings.ImageHeight = static_cast<int16_t>(height);
    return true;
}

}  // namespace

bool AllocateImage(Program& p, int width, int height) { return AllocateImageOf(p, nullptr, width, height); }

bool AllocateImageFrom(Program& p, std::vector<uint8_t>& pixels, int width, int height) {
    return AllocateImageOf(p, &pixels, width, height);
}

bool AllocatePreview(Program& p, int width, int height) {
    if (p.settings.Generating) return false;
    if (p.images.undo.valid && p.images.undo.source == BufferId::Preview) DiscardUndo(p);
    FreePreview(p);
    width = std::min<int>(static_cast<int16_t>(width), 16 * p.panel.unitX);
    height = std::min<int>(static_cast<int16_t>(height), 16 * p.panel.unitY);
    if (width < 1 || height < 1 || !AllocateBuffer(p, p.images.preview, width, height)) {
        p.host.ShowMessage("Error allocating preview buffer", "Status", MessageButtons::Ok,
                           MessageIcon::None);
        return false;
    }
    p.settings.PreviewWidth = static_cast<int16_t>(width);
    p.settings.PreviewHeight = static_cast<int16_t>(height);
    return true;
}

void FreeImage(Program& p) { Free(p.images.image); }
void FreePreview(Program& p) { Free(p.images.preview); }

bool SnapshotForUndo(Program& p, BufferId buffer, int32_t width, int32_t height) {
    UndoCopy& undo = p.images.undo;
    PixelBuffer& source = p.images.buffer(buffer);
    if (!source.present || width != source.width || height != source.height ||
        source.pixels.size() > p.images.allocationLimit) {
        DiscardUndo(p);
        return false;
    }
    undo.valid = false;
    const size_t bytes = source.pixels.size();
    if (undo.pixels.size() == bytes) {
        // A copy of the same size is written over (every generation of an animation).
        p.pool.Copy(undo.pixels.data(), source.pixels.data(), bytes);
    } else {
        // A new block is taken as a copy, never cleared first.
        DiscardUndo(p);
        try {
            std::vector<uint8_t> copy;
            ReservePixels(copy, bytes);
            copy.assign(source.pixels.begin(), source.pixels.end());
            copy.swap(undo.pixels);
        } catch (const std::bad_alloc&) {
            return false;  // nothing is kept: the old copy went above
        }
    }
    undo.source = buffer;
    undo.width = width;
    undo.height = height;
    return true;
}

void Undo(Program& p) {
    UndoCopy& undo = p.images.undo;
    if (!undo.valid || p.settings.Generating) return;
    PixelBuffer& source = p.images.buffer(undo.source);
    source.pixels.swap(undo.pixels);
    p.host.PicturesChanged();
}

void DiscardUndo(Program& p) {
    std::vector<uint8_t>().swap(p.images.undo.pixels);
    p.images.undo.valid = false;
    p.images.undo.width = p.images.undo.height = 0;
}

}  // namespace pixloom
