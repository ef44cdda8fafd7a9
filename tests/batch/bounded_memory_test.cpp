// pixloom-batch under a memory limit, as a render farm runs it: small hostile files
// that claim huge pictures, and pictures larger than the memory there is, end with a
// message and a failure status, never with an abort.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "support/png_bytes.h"

#if defined(__SANITIZE_ADDRESS__)
#define PIXLOOM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXLOOM_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
using pixloom::test::ClaimingPng;

// Address space for the whole process: the program and a picture of 36 MB fit, and a
// copy of it as large beside them does not.
constexpr rlim_t kMemoryLimit = rlim_t{128} << 20;

std::string Le32(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// An 8-bit BMP of width x height random indices (width a multiple of 4: no fill bytes).
std::string NoiseBmp(uint32_t width, uint32_t height) {
    const uint32_t size = width * height;
    std::string b = "BM" + Le32(1078 + size) + Le32(0) + Le32(1078) + Le32(40) + Le32(width) + Le32(height) +
                    std::string("\x01\x00\x08\x00", 4) + Le32(0) + Le32(size) + Le32(1000) + Le32(1000) +
                    Le32(256) + Le32(232);
    for (int i = 0; i < 256; ++i) b += Le32(static_cast<uint32_t>(i * 0x010101));
    std::mt19937 random(7);
    b.resize(1078 + size_t{size});
    for (size_t i = 1078; i < b.size(); ++i) b[i] = static_cast<char>(random() >> 24);
    return b;
}

class BoundedMemory : public ::testing::Test {
protected:
    BoundedMemory() {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("pixloom-memory-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    ~BoundedMemory() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void SetUp() override {
        if (std::string(PIXLOOM_BATCH).empty()) GTEST_SKIP() << "pixloom-batch is not built";
#ifdef PIXLOOM_ADDRESS_SANITIZER
        GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under a memory limit";
#endif
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string Slurp(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    struct Result {
        int status = -1;  // the exit status, or minus the signal that ended the run
        std::string err;
    };
    // Runs the script under the memory limit in the folder.
    Result Run(const std::string& script) {
        Write("script.pxs", script);
        const std::string err = (dir_ / "stderr.log").string(),
                          xdg = "XDG_CONFIG_HOME=" + (dir_ / "cfg").string();
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(99);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(e, 2);
            const rlimit limit{kMemoryLimit, kMemoryLimit};
            setrlimit(RLIMIT_AS, &limit);
            putenv(const_cast<char*>(xdg.c_str()));
            execl(PIXLOOM_BATCH, PIXLOOM_BATCH, "script.pxs", static_cast<char*>(nullptr));
            _exit(98);
        }
        int ws = 0;
        waitpid(pid, &ws, 0);
        Result r;
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -WTERMSIG(ws);
        r.err = Slurp("stderr.log");
        return r;
    }

    fs::path dir_;
};

TEST_F(BoundedMemory, HugeClaimsAreRefusedWithAMessage) {
    struct Case {
        const char* what;
        std::string png;
        const char* message;
    };
    const Case cases[] = {
        {"3 KB claiming 30000 x 30000", ClaimingPng(30000, 30000, 3000),
         "Error: Invalid PNG file: the file is too short for 30000 x 30000 pixels\n"},
        {"88 bytes claiming 32767 x 32767", ClaimingPng(32767, 32767, 5),
         "Error: Invalid PNG file: the file is too short for 32767 x 32767 pixels\n"},
        // 256 KB may hold 16000 x 16000 pixels, but 256 MB are not there.
        {"a claim the file could hold", ClaimingPng(16000, 16000, 16 * 16001),
         "Status: Error allocating image buffer\n"},
    };
    ASSERT_EQ(ClaimingPng(32767, 32767, 5).size(), 88u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("claim.png", c.png);
        // The picture before the load stays, and can still be saved.
        const Result r = Run("!Image 64 40\n/static\n!Generate\n!Load claim.png\n!Save after\n");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(Slurp("AFTER.BMP").size(), 1078u + 64 * 40);
    }
}

TEST_F(BoundedMemory, ImagesLargerThanMemoryFailAndLargePngsAreWrittenAsTheyAreMade) {
    // 256 MB: the allocation fails, the script goes on without an image.
    Result r = Run("!Image 16000 16000\n/static\n!Generate\n!Save none\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Status: Error allocating image buffer\nError: There is no image to save\n");
    // A generation shared out over the cores: the threads whose stacks do not fit are
    // done without (a machine of many cores, under the limit).
    r = Run("!Image 4000 4000\n/static\n!Generate\n!Save pooled\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::file_size(dir_ / "POOLED.BMP"), 1078u + 4000 * 4000);
    // 36 MB of noise that does not compress: the PNG goes to the file as it is made,
    // and is never held in memory beside the picture.
    Write("noise.bmp", NoiseBmp(6000, 6000));
    r = Run("!Load noise.bmp\n!Format PNG\n!Save noise\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fs::file_size(dir_ / "NOISE.PNG"), uintmax_t{36000000});
}

}  // namespace
