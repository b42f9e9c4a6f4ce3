/*
 * Packs a level into an encrypted ZIP held in memory and gets it out again. Packing takes the CRC
 * of the plain bytes, deflates them, encrypts the result and hands it to minizip as a raw entry;
 * reading undoes this in reverse and ends by comparing CRC and size. minizip reaches the archive
 * through callbacks on a MemoryFile, which must outlive the open handle. The two file functions
 * wrap this with a bounded read and an atomic write, so the target is touched only once the whole
 * result is ready.
 */
#include "world/LevelPackage.h"

#include "sys/AtomicFile.h"
#include "sys/PropertyListXml.h"
#include "world/ZipCipher.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>

#include <sys/stat.h>

namespace
{

// ---- archives in memory -----------------------------------------------------

// One archive held in a string, as minizip's file functions see it.
struct MemoryFile
{
    // pos never passes the end of bytes: reads stop there, writes grow the string and seeks beyond
    // it are refused. A write therefore never leaves a gap.
    std::string bytes;
    uint64_t pos = 0;
    // Set by a write over the size limit and never cleared, so that makeLevelPackage can still see
    // it after minizip has closed.
    bool failed = false;
};

voidpf ZCALLBACK memOpen(voidpf opaque, const void*, int)
{
    // The MemoryFile itself serves as the stream. The file name and mode are ignored, which is why
    // callers can pass any name.
    return opaque;
}

uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* f = static_cast<MemoryFile*>(stream);
    if (f->pos >= f->bytes.size())
        return 0;
    // Near the end this is a short read: with 10 bytes left, a request for 64 returns 10, and the
    // next one returns 0.
    const uLong n = uLong(std::min<uint64_t>(size, f->bytes.size() - f->pos));
    std::memcpy(buf, f->bytes.data() + f->pos, n);
    f->pos += n;
    return n;
}

uLong ZCALLBACK memWrite(voidpf, voidpf stream, const void* buf, uLong size)
{
    auto* f = static_cast<MemoryFile*>(stream);
    // Returning fewer bytes than asked is how minizip learns that a write failed.
    if (f->pos + size > kMaxLevelPackageBytes)
    {
        f->failed = true;
        return 0;
    }
    // Grows only when writing past the end. minizip also seeks back to fill in an entry's sizes
    // and CRC, and such writes replace bytes in place.
    if (f->pos + size > f->bytes.size())
        f->bytes.resize(size_t(f->pos + size));
    std::memcpy(f->bytes.data() + f->pos, buf, size);
    f->pos += size;
    return size;
}

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream)
{
    return static_cast<MemoryFile*>(stream)->pos;
}

long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* f = static_cast<MemoryFile*>(stream);
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = f->pos;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = f->bytes.size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // The offset is tested alone first, so the sum in the second test can't wrap around. It is
    // unsigned, so seeks from the current position only go forward, and from the end only 0 is
    // accepted. Landing exactly on the end is allowed.
    if (offset > f->bytes.size() || base + offset > f->bytes.size())
        return -1;
    f->pos = base + offset;
    return 0;
}

int ZCALLBACK memClose(voidpf, voidpf)
{
    // Nothing is freed: the string belongs to the caller, who takes the bytes after closing.
    return 0;
}

int ZCALLBACK memError(voidpf, voidpf stream)
{
    return static_cast<MemoryFile*>(stream)->failed ? 1 : 0;
}

zlib_filefunc64_def memoryFunctions(MemoryFile& f)
{
    zlib_filefunc64_def d{};
    d.zopen64_file = memOpen;
    d.zread_file = memRead;
    d.zwrite_file = memWrite;
    d.ztell64_file = memTell;
    d.zseek64_file = memSeek;
    d.zclose_file = memClose;
    d.zerror_file = memError;
    // minizip passes this pointer back to each callback, so f must stay at the same address while
    // the archive is open.
    d.opaque = &f;
    return d;
}

uint32_t crcOf(std::string_view bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* p = reinterpret_cast<const Bytef*>(bytes.data());
    // zlib counts in uInt, which can be narrower than size_t, so the input goes in pieces of at
    // most 1 GiB. An empty input gives 0.
    for (size_t left = bytes.size(); left > 0;)
    {
        const uInt n = uInt(std::min<size_t>(left, 1u << 30));
        crc = crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return uint32_t(crc);
}

// ---- deflate and inflate, raw streams (window bits -15) --------------------

std::optional<std::string> deflateRaw(std::string_view in)
{
    z_stream z{};
    // The negative window size leaves out the zlib header and trailer, which ZIP entries don't
    // have.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives the worst case size for this stream, so the single Z_FINISH call below
    // has room for all of the output. It needs the initialised stream and so comes after
    // deflateInit2.
    std::string out(deflateBound(&z, uLong(in.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // The count is read before deflateEnd releases the stream, and cuts off the unused part of the
    // bound.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    return out;
}

PackageResult inflateRaw(std::string_view in, std::string& out)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return PackageResult::Corrupt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    out.clear();
    char chunk[64 * 1024];
    int rc = Z_OK;
    PackageResult result = PackageResult::Ok;
    while (rc == Z_OK)
    {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
        {
            result = PackageResult::Corrupt;
            break;
        }
        const size_t n = sizeof chunk - z.avail_out;
        // Checked before appending, so a small entry that inflates enormously stops at the limit
        // whatever size its header declares.
        if (out.size() + n > kMaxLevelFileBytes)
        {
            result = PackageResult::TooLarge;
            break;
        }
        out.append(chunk, n);
        if (rc == Z_OK && n == 0 && z.avail_in == 0)
        {
            result = PackageResult::Corrupt; // the stream ends before its last block
            break;
        }
    }
    inflateEnd(&z);
    return result;
}

// ---- entries ----------------------------------------------------------------

constexpr uLong kFlagEncrypted = 1u << 0;
constexpr uLong kFlagDataDescriptor = 1u << 3;
// Tested before anything is decrypted, since ZipCipher handles only the traditional scheme.
constexpr uLong kFlagStrongEncryption = 1u << 6;
constexpr uLong kHostUnix = 3;

// Directories, links and nameless entries never hold the level. (A file
// zipped from a pipe is marked as one; it is still a file.)
bool isRegularFile(const unz_file_info64& info, const char* name)
{
    const size_t len = std::strlen(name);
    if (len == 0 || name[len - 1] == '/' || name[len - 1] == '\\')
        return false;
    if (info.external_fa & 0x10u) // MS-DOS directory attribute
        return false;
    // The high byte of the version names the system that made the entry. Only for Unix do the
    // upper 16 bits of the attributes hold a file mode: 0x81A40000 gives 0100644, a regular file,
    // while 0x41ED0000 gives 040755, a directory.
    if ((info.version >> 8) == kHostUnix)
    {
        const uLong type = (info.external_fa >> 16) & 0170000u;
        if (type == 0040000u || type == 0120000u)
            return false;
    }
    return true;
}

// The raw bytes of the current entry, at most limit of them.
bool readRawEntry(unzFile uf, size_t limit, std::string& raw)
{
    int method = 0, level = 0;
    // The final 1 asks for raw mode: minizip neither inflates nor decrypts, and the bytes come out
    // just as stored.
    if (unzOpenCurrentFile2(uf, &method, &level, 1) != UNZ_OK)
        return false;
    raw.clear();
    char chunk[64 * 1024];
    bool ok = true;
    for (;;)
    {
        const int n = unzReadCurrentFile(uf, chunk, sizeof chunk);
        // The sign is tested first, because a negative error code cast to size_t would become a
        // huge length.
        if (n < 0 || raw.size() + size_t(n) > limit)
        {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        raw.append(chunk, size_t(n));
    }
    unzCloseCurrentFile(uf);
    return ok;
}

PackageResult decodeEntry(unzFile uf, const unz_file_info64& info, size_t archiveSize,
                          std::string_view password, std::string& out)
{
    if (info.flag & kFlagStrongEncryption)
        return PackageResult::Unsupported;
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return PackageResult::Unsupported;
    // This is only the declared size, a cheap early refusal; inflateRaw holds the real output to
    // the same limit.
    if (info.uncompressed_size > kMaxLevelFileBytes)
        return PackageResult::TooLarge;
    std::string raw;
    // An entry can't hold more bytes than the archive around it, so the archive size serves as the
    // limit. The compressed size includes the encryption header.
    if (!readRawEntry(uf, archiveSize, raw) || raw.size() != info.compressed_size)
        return PackageResult::Corrupt;

    const bool encrypted = info.flag & kFlagEncrypted;
    std::string_view data = raw;
    if (encrypted)
    {
        if (raw.size() < ZipCipher::kHeaderSize)
            return PackageResult::Corrupt;
        ZipCipher cipher(password);
        std::array<uint8_t, ZipCipher::kHeaderSize> header;
        std::memcpy(header.data(), raw.data(), header.size());
        // The last header byte repeats a known value to test the password. Normally that is the
        // top byte of the CRC, 0x12 for 0x1234ABCD. A writer that streams doesn't know the CRC
        // yet, sets the descriptor flag and uses the high byte of the DOS time instead.
        const uint8_t check =
            (info.flag & kFlagDataDescriptor) ? uint8_t(info.dosDate >> 8) : uint8_t(info.crc >> 24);
        // Must run before the data is decrypted, even apart from the check: the cipher's keys
        // change with each byte, so the data depends on the header having gone through first.
        if (!cipher.decryptHeader(header, check))
            return PackageResult::WrongPassword;
        cipher.decrypt(reinterpret_cast<uint8_t*>(raw.data()) + header.size(), raw.size() - header.size());
        data = std::string_view(raw).substr(header.size());
    }

    std::string plain;
    // A stored entry is copied as it is; its length is checked against the declared size below.
    if (info.compression_method == 0)
        plain.assign(data);
    else if (PackageResult r = inflateRaw(data, plain); r != PackageResult::Ok)
        return encrypted && r == PackageResult::Corrupt ? PackageResult::WrongPassword : r;
    if (crcOf(plain) != uint32_t(info.crc) || plain.size() != info.uncompressed_size)
        return encrypted ? PackageResult::WrongPassword : PackageResult::Corrupt;
    // The caller's string is set only here, after all checks, so a failure leaves it as it was.
    out = std::move(plain);
    return PackageResult::Ok;
}

} // namespace

const char* describePackageResult(PackageResult r)
{
    switch (r)
    {
    case PackageResult::Ok:
        return "ok";
    case PackageResult::Unreadable:
        return "the package cannot be read";
    case PackageResult::NotAnArchive:
        return "not a ZIP archive";
    case PackageResult::NoLevelEntry:
        return "no level file in the package";
    case PackageResult::WrongPassword:
        return "wrong package password";
    case PackageResult::Unsupported:
        return "unsupported compression or encryption";
    case PackageResult::TooLarge:
        return "level file too large";
    case PackageResult::Corrupt:
        return "damaged package";
    case PackageResult::WriteFailed:
        return "the package could not be written";
    }
    return "unknown";
}

std::optional<std::string> makeLevelPackage(std::string_view entryName, std::string_view fileBytes,
                                            time_t modified, std::string_view password)
{
    if (fileBytes.size() > kMaxLevelFileBytes || entryName.empty())
        return std::nullopt;
    // Taken from the plain bytes before deflating, since the reader compares it with what it has
    // inflated.
    const uint32_t crc = crcOf(fileBytes);
    std::optional<std::string> compressed = deflateRaw(fileBytes);
    if (!compressed)
        return std::nullopt;

    // One byte short of the full header: the last place is for the check byte, the top byte of the
    // CRC. Random bytes make two packages of the same level differ.
    std::array<uint8_t, ZipCipher::kHeaderSize - 1> random;
    std::random_device rd;
    for (uint8_t& b : random)
        b = uint8_t(rd());
    ZipCipher cipher(password);
    const auto header = cipher.encryptHeader(random, uint8_t(crc >> 24));
    // The same cipher object goes on from the header, in place, because the keys must run through
    // header and data without a restart.
    cipher.encrypt(reinterpret_cast<uint8_t*>(compressed->data()), compressed->size());

    zip_fileinfo zi{};
    std::tm tm{};
    localtime_r(&modified, &tm);
    zi.tmz_date.tm_sec = uInt(tm.tm_sec);
    zi.tmz_date.tm_min = uInt(tm.tm_min);
    zi.tmz_date.tm_hour = uInt(tm.tm_hour);
    zi.tmz_date.tm_mday = uInt(tm.tm_mday);
    zi.tmz_date.tm_mon = uInt(tm.tm_mon);
    // tm counts years from 1900, so 124 becomes 2024. The month stays zero-based, as minizip
    // expects it.
    zi.tmz_date.tm_year = uInt(tm.tm_year + 1900);

    MemoryFile mem;
    zlib_filefunc64_def io = memoryFunctions(mem);
    zipFile zf = zipOpen2_64("package", APPEND_STATUS_CREATE, nullptr, &io);
    if (!zf)
        return std::nullopt;
    const std::string name(entryName);
    // The entry is opened raw and without a password, so minizip doesn't know it is encrypted and
    // the flag has to be passed by hand. The descriptor flag isn't passed, which fits the CRC byte
    // used in the header above.
    bool ok = zipOpenNewFileInZip4_64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                      0, kFlagEncrypted, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zf, header.data(), unsigned(header.size())) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zf, compressed->data(), unsigned(compressed->size())) == ZIP_OK;
    // Plain size and CRC are supplied here because minizip saw only the encrypted bytes.
    ok = ok && zipCloseFileInZipRaw64(zf, fileBytes.size(), crc) == ZIP_OK;
    // zipClose comes first in the expression so that it runs, and frees the handle, even after an
    // earlier failure. It also writes the central directory, so the bytes are complete only after
    // it.
    ok = (zipClose(zf, nullptr) == ZIP_OK) && ok;
    if (!ok || mem.failed)
        return std::nullopt;
    return std::move(mem.bytes);
}

PackageResult writeLevelPackage(const std::string& levelPath, const std::string& packagePath,
                                std::string_view entryName, std::string_view password)
{
    struct stat st;
    // Supplies the modification time for the entry's stamp.
    if (::stat(levelPath.c_str(), &st) != 0)
        return PackageResult::Unreadable;
    const std::optional<std::string> file = sys::readFileBytes(levelPath, kMaxLevelFileBytes);
    if (!file)
        return PackageResult::Unreadable;
    const std::optional<std::string> zip = makeLevelPackage(entryName, *file, st.st_mtime, password);
    if (!zip || !sys::writeFileAtomically(packagePath, zip->data(), zip->size()))
        return PackageResult::WriteFailed;
    return PackageResult::Ok;
}

PackageResult readLevelPackage(std::string_view archive, std::string_view password, std::string& out)
{
    if (archive.size() > kMaxLevelPackageBytes)
        return PackageResult::Unreadable;
    MemoryFile mem;
    mem.bytes.assign(archive);
    zlib_filefunc64_def io = memoryFunctions(mem);
    unzFile uf = unzOpen2_64("package", &io);
    if (!uf)
        return PackageResult::NotAnArchive;
    // Stands if the loop finds only folders, links or nameless entries, or no entries at all.
    PackageResult result = PackageResult::NoLevelEntry;
    int err = unzGoToFirstFile(uf);
    if (err != UNZ_OK && err != UNZ_END_OF_LIST_OF_FILE)
        result = PackageResult::Corrupt;
    for (; err == UNZ_OK; err = unzGoToNextFile(uf))
    {
        // The whole name: a folder is told by its last character, which a
        // name cut to a buffer's size would hide (or invent).
        unz_file_info64 info{};
        std::string name;
        bool read = unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
        if (read)
        {
            // The first call tells the length; the extra byte leaves room for the terminator that
            // minizip adds.
            name.resize(size_t(info.size_filename) + 1);
            read = unzGetCurrentFileInfo64(uf, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr,
                                           0) == UNZ_OK;
        }
        if (!read)
        {
            result = PackageResult::Corrupt;
            break;
        }
        if (!isRegularFile(info, name.c_str()))
            continue;
        // The first regular file decides the result, even when it fails to decode; later entries
        // are not tried.
        result = decodeEntry(uf, info, archive.size(), password, out);
        break;
    }
    unzClose(uf);
    return result;
}

PackageResult extractLevelPackage(const std::string& packagePath, std::string_view password,
                                  const std::string& levelPath)
{
    const std::optional<std::string> zip = sys::readFileBytes(packagePath, kMaxLevelPackageBytes);
    if (!zip)
        return PackageResult::Unreadable;
    std::string level;
    // The level is decoded completely in memory first, so a bad package or password leaves any
    // file at levelPath untouched.
    if (PackageResult r = readLevelPackage(*zip, password, level); r != PackageResult::Ok)
        return r;
    if (!sys::writeFileAtomically(levelPath, level.data(), level.size()))
        return PackageResult::WriteFailed;
    return PackageResult::Ok;
}
