// Any bytes as what a start finds where the last game kept a level link for
// it ("next_start_link.txt"). The first byte chooses: bit 0 set, the start
// has a link of its own; bit 1 set, a folder stands there holding a file of
// the rest, else the rest is the file.
//
// The start opens its own link when it has one, else the kept file's bytes
// when they are no longer than a link, else nothing. Either way nothing is
// left in the way of the next link to keep: a file there is spent, and a
// folder is set aside whole under a name of its own, its file unchanged.

#include "fuzz/support/TempFolder.h"
#include "platform/online/LinkForwarding.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace
{

void writeAll(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    assert(out);
}

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    static const std::string documents = fuzz::makeTempFolder("kept-link") + "/";
    if (size < 1)
        return 0;
    const bool ownLink = data[0] & 1;
    const bool folder = data[0] & 2;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = keptLinkPath(documents);
    fs::remove_all(documents);
    fs::create_directories(documents);
    if (folder)
    {
        fs::create_directory(path);
        writeAll(path + "/inside", rest);
    }
    else
    {
        writeAll(path, rest);
    }

    const std::string given = ownLink ? "zandrel://abcd" : "";
    const std::string opened = launchLinkOfThisStart(documents, given);
    if (ownLink)
        assert(opened == given);
    else if (folder || rest.size() > kLongestHandedLink)
        assert(opened.empty());
    else
        assert(opened == rest);

    std::error_code ec;
    assert(!fs::exists(fs::symlink_status(path, ec)));
    if (folder)
        assert(readAll(path + ".folder/inside") == rest);
    return 0;
}
