// Any bytes as the data folder's "zandrel.lock", as a later start finds it
// while the game that holds the lock writes its note. The note read is
// empty, or the file's one line without its line break: never a part of a
// longer note. Then a note of the input's bytes (line breaks left out) is
// written over it and reads back exactly.

#include "fuzz/support/TempFolder.h"
#include "sys/DataFolders.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzz::makeTempFolder("lock") + "/";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(folder + "zandrel.lock", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        assert(out);
    }
    sys::FolderLock lock(folder);
    assert(lock.state() == sys::FolderLock::State::Held);

    const std::string found = lock.note();
    if (!found.empty())
        assert(std::string(bytes) == found + "\n");

    std::string text(bytes);
    std::erase(text, '\n');
    [[maybe_unused]] const bool written = lock.setNote(text);
    assert(written);
    assert(lock.note() == text);
    return 0;
}
