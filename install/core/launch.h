// Starting the README reader, and keeping to one setup at a time.
#pragma once
#include <string>

namespace install {

// The program a reader name stands for: a name with a directory part is taken relative
// to destRoot; a bare name is looked for in destRoot and then in the directories of PATH.
// An absolute path to an executable file, or empty when there is none.
std::string FindReaderProgram(const std::string& destRoot, const std::string& name);

// Starts reader (its first word the program, any further words its arguments) with
// readme as its last argument, in destRoot, without a shell and without waiting for it.
// When the reader cannot be found or started, readme is handed to the desktop's opener
// (xdg-open) instead. False when no process could be started at all.
bool StartReader(const std::string& destRoot, const std::string& reader, const std::string& readme);

// One setup at a time: a lock file in the user's runtime directory ($XDG_RUNTIME_DIR),
// or in the Windows directory when there is none. Held until the object goes.
class InstanceLock {
public:
    enum class State { Acquired, AlreadyRunning, Unavailable };
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    State Acquire(const std::string& windowsDir);
    static std::string PathFor(const std::string& windowsDir);

private:
    int fd_ = -1;
};

}  // namespace install
