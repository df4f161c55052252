/*
 * Rewrites line ends in entry data one chunk at a time. When conversion is on, the first non-empty
 * chunk decides text (no NUL byte) or binary, and only text is changed.
 */
#include "archive/component/lineends.h"

namespace quillbrook::unzip {

std::string_view LineEnds::pass(const char* data, std::size_t size) {
    const std::string_view piece(data, size);
    if (kind_ == Kind::Undecided && convert_ && size > 0)
        kind_ = piece.find('\0') == std::string_view::npos ? Kind::Text : Kind::Binary;
    if (kind_ != Kind::Text)
        return piece;
    out_.clear();
    for (const char c : piece) {
        // A carriage return is held until the next byte, even across chunks. Followed by '\n' it
        // is dropped, so "\r\n" becomes "\n"; otherwise it is put back.
        if (pendingReturn_ && c != '\n')
            out_ += '\r';
        pendingReturn_ = c == '\r';
        if (!pendingReturn_)
            out_ += c;
    }
    // The view refers to out_ and is valid only until the next pass.
    return out_;
}

// Must be called after the last chunk, so data ending in '\r' keeps it.
std::string_view LineEnds::finish() {
    if (!pendingReturn_)
        return {};
    pendingReturn_ = false;
    return "\r";
}

} // namespace quillbrook::unzip
