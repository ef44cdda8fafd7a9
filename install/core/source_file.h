// Opening a source file of a disk set. A disk is outside input: a file on it may be a
// symbolic link to anything the setup can read, or its directories may lead elsewhere.
#pragma once
#include <string>

namespace install {

// Opens path for reading when it is a regular file that is not itself a symbolic link
// and, when within is given, lies inside the directory within (after every link of its
// directories is resolved). The file checked is the file opened: a file swapped in
// between is refused. The descriptor (close-on-exec, non-blocking), or -1.
int OpenSourceFile(const std::string& path, const std::string& within);

}  // namespace install
