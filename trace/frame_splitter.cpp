// The scanner's decisions, made as early as the bytes allow: a position whose bytes already differ from the
// signature can never start a frame, even before seven bytes have arrived.
#include "trace/frame_splitter.h"

#include "link/frame.h"

#include <algorithm>
#include <cstring>
#include <utility>

QList<FrameSplitter::Piece> FrameSplitter::Feed(const std::uint8_t* data, std::size_t count) {
    pending_.append(reinterpret_cast<const char*>(data), qsizetype(count));
    QList<Piece> out;
    QByteArray skipped;
    const auto endSkipped = [&] {
        if (!skipped.isEmpty())
            out.append(Piece{false, std::exchange(skipped, {})});
    };
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pending_.constData());
    const qsizetype size = pending_.size();
    qsizetype pos = 0;
    while (pos < size) {
        const std::uint8_t* at = bytes + pos;
        const qsizetype left = size - pos;
        const std::size_t compared = std::min<std::size_t>(std::size_t(left), Signature.size());
        if (std::memcmp(at, Signature.data(), compared) != 0) {
            skipped.append(char(*at));
            ++pos;
            continue;
        }
        if (left <= 4)
            break; // a signature so far; its Length has not arrived
        const qsizetype frameSize = FrameView(at).size();
        if (left < frameSize)
            break;
        if (!IsFrameValid(at)) {
            // As the scanner does: one byte on, since a good frame may start inside the rejected one.
            skipped.append(char(*at));
            ++pos;
            continue;
        }
        endSkipped();
        out.append(Piece{true, QByteArray(reinterpret_cast<const char*>(at), frameSize)});
        pos += frameSize;
    }
    endSkipped();
    pending_.remove(0, pos);
    return out;
}

QList<FrameSplitter::Piece> FrameSplitter::Finish() {
    if (pending_.isEmpty())
        return {};
    return {Piece{false, std::exchange(pending_, {})}};
}
