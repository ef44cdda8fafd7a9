// The temporary files being written right now, by name, so that a signal handler that
// ends the program can remove them first. The table is fixed in size and filled without
// locks; RemoveTemporaryFiles allocates nothing and calls only unlink, so it may run
// inside a signal handler.
#pragma once

namespace pixloom {

// Keeps the name; returns the slot to forget it by, or -1 when the table is full or the
// name too long (the file is then written as usual, only not removed by a handler).
int RememberTemporaryFile(const char* path);
void ForgetTemporaryFile(int slot);
// Unlinks every file remembered and not yet forgotten. Async-signal-safe.
void RemoveTemporaryFiles();

}  // namespace pixloom
