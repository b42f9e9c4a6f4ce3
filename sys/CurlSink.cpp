#include "sys/CurlSink.h"

#include <string_view>

#include "sys/HttpClient.h"

namespace sys
{

size_t curlHeaderToSink(HttpTransferSink& sink, const char* data, size_t bytes)
{
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // curl ends a block at any line that starts with a line break byte
    // ("\rjunk\r\n" too): the sink hears the blank line it stands for.
    if (bytes > 0 && (data[0] == '\r' || data[0] == '\n'))
        line = {};
    return sink.header(line) ? bytes : 0; // empty: the blank line that ends a block
}

size_t curlBodyToSink(HttpTransferSink& sink, const char* data, size_t bytes)
{
    return sink.body(data, bytes) ? bytes : 0;
}

} // namespace sys
