#pragma once

// A limit on the size of the files a process may write (ulimit -f) ends it with SIGXFSZ at its
// first write past the limit. The application writes its log and the user's settings as it
// runs: such a write must fail as an error instead, as it does on a full disk.
namespace FileSizeLimit {

// Ignores SIGXFSZ, so a write past the limit fails with EFBIG. Children started afterwards
// inherit it (the engine's interpreter ignores it already).
void failWritesPastIt();

} // namespace FileSizeLimit
