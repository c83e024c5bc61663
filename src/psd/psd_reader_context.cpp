/*
 * Counts the pixel bytes decoded during one read against the configured limit, failing before an
 * allocation would exceed it.
 */
#include "psd/psd_reader_context.h"

#include "io/error.h"

namespace pfg {

void TPSDReaderContext::ChargeDecoded(std::uint64_t bytes, const std::string& what) {
    // Subtracting on the right avoids overflow in decodedBytes + bytes; it cannot wrap while only
    // this method raises decodedBytes.
    if (bytes > limits.maxDecodedBytes - decodedBytes) {
        throw Error(ErrorKind::Limit, Stream.Name() + ": " + what + " needs " + std::to_string(bytes) +
                                          " bytes of pixels; with the " + std::to_string(decodedBytes) +
                                          " already decoded this exceeds the limit of " +
                                          std::to_string(limits.maxDecodedBytes));
    }
    decodedBytes += bytes;
}

}  // namespace pfg
