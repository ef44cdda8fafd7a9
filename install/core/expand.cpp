/*
 * Detects SZDD data by its signature and delivers a file's contents to a callback, expanding
 * through libmspack when needed. Adopt checks the descriptor, records mode and size and, for
 * compressed data, builds a Decoder whose callback table routes libmspack's file access to the Io
 * functions. Run then either copies straight from the descriptor or lets extract push bytes
 * through IoWrite, which gathers them into blocks for the sink. Both ways use the one descriptor
 * and its offset, so Open or Adopt must succeed before Run.
 */
#include "install/core/expand.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <mspack.h>

namespace install {
namespace {

constexpr uint8_t kSzddSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};

using Sink = std::function<bool(const uint8_t*, size_t)>;

// What libmspack holds as a file: the source descriptor, or the sink the expanded bytes
// go to. libmspack passes our "file names" straight to the open callback, so they are
// pointers to these.
struct IoHandle {
    // Stays -1 in the output handle, which makes IoRead, IoSeek and IoTell refuse it.
    int fd = -1;
    const Sink* sink = nullptr;
    // Holds less than kTransferBlock bytes between IoWrite calls that succeed; Run hands over what
    // remains.
    std::vector<uint8_t> block;
    int64_t wanted = 0;    // expanded bytes still to hand over
    bool stopped = false;  // the sink asked to stop
    bool overrun = false;  // the data went on past the expanded size
};

IoHandle* Handle(mspack_file* file) { return reinterpret_cast<IoHandle*>(file); }

// The name is already the address of an IoHandle, so opening is just a cast and the mode is
// ignored.
mspack_file* IoOpen(mspack_system*, const char* name, int) {
    return reinterpret_cast<mspack_file*>(const_cast<char*>(name));
}

void IoClose(mspack_file*) {}

int IoRead(mspack_file* file, void* buffer, int bytes) {
    IoHandle* h = Handle(file);
    if (h->fd < 0 || bytes < 0) return -1;
    for (;;) {
        const ssize_t n = ::read(h->fd, buffer, static_cast<size_t>(bytes));
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -1 : static_cast<int>(n);
    }
}

int IoWrite(mspack_file* file, void* buffer, int bytes) {
    IoHandle* h = Handle(file);
    if (!h->sink || bytes < 0) return -1;
    const uint8_t* data = static_cast<const uint8_t*>(buffer);
    size_t left = static_cast<size_t>(bytes);
    // With 100 bytes wanted and 300 offered, 100 go on, wanted falls to 0 and overrun is set; the
    // -1 at the end then makes libmspack stop, and Run does not count that as a failure.
    if (static_cast<int64_t>(left) > h->wanted) {
        left = static_cast<size_t>(h->wanted);
        h->overrun = true;
    }
    h->wanted -= static_cast<int64_t>(left);
    while (left > 0) {
        const size_t take = std::min(left, kTransferBlock - h->block.size());
        h->block.insert(h->block.end(), data, data + take);
        data += take;
        left -= take;
        if (h->block.size() == kTransferBlock) {
            if (!(*h->sink)(h->block.data(), h->block.size())) {
                h->stopped = true;
                return -1;
            }
            h->block.clear();
        }
    }
    return h->overrun ? -1 : bytes;
}

int IoSeek(mspack_file* file, off_t offset, int mode) {
    IoHandle* h = Handle(file);
    if (h->fd < 0) return -1;
    const int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET
                       : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR
                                                     : SEEK_END;
    return ::lseek(h->fd, offset, whence) < 0 ? -1 : 0;
}

off_t IoTell(mspack_file* file) {
    IoHandle* h = Handle(file);
    return h->fd < 0 ? -1 : ::lseek(h->fd, 0, SEEK_CUR);
}

void IoMessage(mspack_file*, const char*, ...) {}
void* IoAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void IoFree(void* p) { std::free(p); }
void IoCopy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

// Fills buffer from fd as far as it goes; the count read, or -1.
ssize_t ReadFull(int fd, uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

struct ExpandedSource::Decoder {
    // Filled by position, in the field order of mspack_system. libmspack keeps a pointer to this
    // table, so it has to live as long as the decompressor.
    mspack_system system{IoOpen,    IoClose, IoRead, IoWrite, IoSeek, IoTell,
                         IoMessage, IoAlloc, IoFree, IoCopy,  nullptr};
    msszdd_decompressor* decompressor = nullptr;
    msszddd_header* header = nullptr;
    // Its address serves as the file name given to open, so a Decoder must stay where it was
    // created; holding it by unique_ptr sees to that.
    IoHandle input;

    ~Decoder() {
        if (decompressor) {
            // The header belongs to the decompressor and has to be closed through it before that
            // is destroyed; it is null when open failed.
            if (header) decompressor->close(decompressor, header);
            mspack_destroy_szdd_decompressor(decompressor);
        }
    }
};

bool IsSzddSignature(const uint8_t* header, size_t size) {
    return size >= sizeof kSzddSignature && std::memcmp(header, kSzddSignature, sizeof kSzddSignature) == 0;
}

ExpandedSource::ExpandedSource() = default;
ExpandedSource::~ExpandedSource() { Close(); }

void ExpandedSource::Close() {
    // The decoder goes first because its input handle borrows fd_.
    decoder_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool ExpandedSource::Open(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO with no writer; Adopt then turns it down as
    // not a regular file.
    return Adopt(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
}

bool ExpandedSource::Adopt(int fd) {
    Close();
    fd_ = fd;
    if (fd_ < 0) return false;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || ::lseek(fd_, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    mode_ = static_cast<unsigned>(st.st_mode & 07777);

    uint8_t signature[sizeof kSzddSignature];
    // pread leaves the offset at 0, where both the plain read in Run and libmspack's open start. A
    // file shorter than the signature counts as plain.
    const ssize_t got = ::pread(fd_, signature, sizeof signature, 0);
    compressed_ = got > 0 && IsSzddSignature(signature, static_cast<size_t>(got));
    if (!compressed_) {
        size_ = st.st_size;
        return true;
    }
    decoder_ = std::make_unique<Decoder>();
    decoder_->input.fd = fd_;
    decoder_->decompressor = mspack_create_szdd_decompressor(&decoder_->system);
    if (decoder_->decompressor)
        decoder_->header = decoder_->decompressor->open(decoder_->decompressor,
                                                        reinterpret_cast<const char*>(&decoder_->input));
    if (!decoder_->header || decoder_->header->length < 0) {
        Close();
        return false;
    }
    size_ = decoder_->header->length;
    return true;
}

ExpandStatus ExpandedSource::Run(const Sink& sink) {
    if (fd_ < 0) return ExpandStatus::ReadFailed;
    if (!compressed_) {
        std::vector<uint8_t> block(kTransferBlock);
        int64_t remaining = size_;
        while (remaining > 0) {
            const size_t want = static_cast<size_t>(std::min<int64_t>(remaining, kTransferBlock));
            const ssize_t n = ReadFull(fd_, block.data(), want);
            // Zero bytes with some still due means the file shrank after Adopt took its size.
            if (n <= 0) return ExpandStatus::ReadFailed;
            remaining -= n;
            if (!sink(block.data(), static_cast<size_t>(n))) return ExpandStatus::Stopped;
        }
        return ExpandStatus::Done;
    }

    IoHandle output;
    output.sink = &sink;
    output.wanted = size_;
    if (size_ > 0) {
        const int error = decoder_->decompressor->extract(decoder_->decompressor, decoder_->header,
                                                          reinterpret_cast<const char*>(&output));
        // Checked before error, because a stopping sink also makes extract fail.
        if (output.stopped) return ExpandStatus::Stopped;
        if (error != MSPACK_ERR_OK && !output.overrun) return ExpandStatus::ReadFailed;
    }
    // The last, partial block: 20000 expanded bytes reach the sink as 8192, 8192 and 3616.
    if (!output.block.empty() && !sink(output.block.data(), output.block.size()))
        return ExpandStatus::Stopped;
    // The compressed data ended before the size its header gives.
    if (output.wanted > 0) return ExpandStatus::ReadFailed;
    return ExpandStatus::Done;
}

}  // namespace install
