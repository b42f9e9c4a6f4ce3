#pragma once
// What libcurl's header and write callbacks pass on to a transfer: each
// header line as curl hands it over (line break included; the blank line
// that ends a block of headers, after an interim "100 Continue" reply too),
// then the body in pieces. Each returns the bytes taken, which is all of
// them unless the sink refuses them (0, and curl ends the transfer).

#include <cstddef>

namespace sys
{

class HttpTransferSink;

size_t curlHeaderToSink(HttpTransferSink& sink, const char* data, size_t bytes);
size_t curlBodyToSink(HttpTransferSink& sink, const char* data, size_t bytes);

} // namespace sys
