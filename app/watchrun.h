#pragma once

namespace quillbrook {

struct CommandLineRequest;

// quillbrook --watch: converts the books in the request's folders that are
// not converted yet, then every book that arrives in their trees, with the
// request's choices, one line per book as --convert prints them. A book is
// taken once it is complete: closed after writing or moved in, or else (a
// hard link, a file linked in whole, a file found by a scan, none of which
// gives a close) open for writing nowhere; and its size unchanged for two
// seconds. Sub-folders are watched as they appear; when the kernel's queue of
// events overflows, the trees are scanned again. Nothing runs and no timer
// fires while no book is pending. SIGTERM or SIGINT (or SIGHUP) ends it as it
// ends --convert, but with status 0; 2 when a path is no folder or the
// folders cannot be watched.
int watchFolders(const CommandLineRequest& request);

} // namespace quillbrook
