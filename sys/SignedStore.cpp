/*
 * Keeps typed values in memory, each signed over its key, kind and bytes, and moves them to and
 * from one file. Loading leaves every entry invalid until setSecret keys the HMAC and checks them;
 * getters then answer from valid entries only. Setters encode a value to bytes, sign it at once
 * and mark the store dirty, and synchronize writes all entries together. The order is therefore
 * load, secret, reads and writes, synchronize. A file that cannot be understood is moved aside, or
 * else blocks writing, so that it is not overwritten.
 */
#include "sys/SignedStore.h"

#include "sys/DataFolders.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "sys/AtomicFile.h"
#include "sys/KeepAside.h"
#include "xt/base/Log.h"

namespace sys
{
namespace
{

constexpr char kMagic[4] = {'Z', 'S', 'K', 'V'};
// load() takes only this number, so a changed layout needs a new one, and files with another
// number are set aside.
constexpr uint32_t kFormat = 1;
constexpr size_t kMacSize = 32;
constexpr size_t kSecretBytes = 32;

// Lowest byte first: 0x01020304 becomes 04 03 02 01. Both the file and the signed message use
// this, so changing it invalidates every stored signature.
void appendU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Reads from a byte run, refusing to go past its end.
struct Cursor
{
    // A reference, so the bytes must outlive the cursor.
    const std::string& bytes;
    size_t at = 0;

    bool u32(uint32_t& v)
    {
        // at never passes the size, so this difference cannot wrap, whereas a sum of at and a
        // length might.
        if (bytes.size() - at < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        at += 4;
        return true;
    }

    bool take(size_t n, std::string& out)
    {
        // The length comes from the file and is compared with what is left before anything is
        // allocated. On failure neither out nor at changes.
        if (bytes.size() - at < n)
            return false;
        out.assign(bytes, at, n);
        at += n;
        return true;
    }
};

// 0 when the whole file was read, otherwise the errno of the open or read.
int readWholeFile(const std::string& path, std::string& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return errno;
    out.clear();
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.append(chunk, n);
    // errno is taken before fclose, which may overwrite it.
    const int error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    return error;
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Only the owner may read what the store writes.
bool writeBytes(const std::string& path, const std::string& bytes)
{
    return writeFileAtomically(path, bytes.data(), bytes.size(), 0600);
}

bool makeFolders(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Judged by the outcome, because create_directories also returns false when the folder is
    // already there.
    return std::filesystem::is_directory(folder, ec);
}

// A secret that is there but cannot be read now is not replaced: a new one
// would turn every value stored under the old one invalid for good.
std::string unreadableSecret(const std::string& path)
{
    xt::logPrintf(
        "[ERROR] Could not read the signed store's secret file %s; the store is not used this run.\n",
        path.c_str());
    // Empty means no secret; a store given it treats all its values as invalid.
    return {};
}

EVP_MAC* hmacAlgorithm()
{
    // Fetched on the first call and kept for the process. Null when the fetch fails, which sign()
    // and setSecret() check for.
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

std::string encodeU32(uint32_t v)
{
    std::string s;
    appendU32(s, v);
    return s;
}

} // namespace

SignedStore::SignedStore(std::string path) : m_path(std::move(path))
{
    load();
}

SignedStore::~SignedStore()
{
    // Changes not yet synchronized are not written here; the owner has to call synchronize first.
    EVP_MAC_CTX_free(m_keyedMac);
    // A plain memset before the memory is released could be optimised away; OPENSSL_cleanse is
    // not.
    OPENSSL_cleanse(m_secret.data(), m_secret.size());
}

SignedStore& SignedStore::standard()
{
    // Without a settings folder the store lives in memory only.
    const std::string folder = dataFolders().settings;
    std::string path = folder.empty() ? std::string() : folder + "user_defaults.kv";
    static SignedStore store(path);
    // A game keeps its folder all run; a new one (each test names its own)
    // must not be written with the old folder's values, nor to the old path.
    if (store.m_path != path)
    {
        // load() only adds entries, so the old ones must go first, and m_path must change before
        // it runs. Unsaved changes for the old folder are dropped, and the caller has to give the
        // secret again.
        store.m_entries.clear();
        store.m_dirty = false;
        store.setSecret({});
        store.m_path = std::move(path);
        store.load();
    }
    return store;
}

std::string SignedStore::loadOrCreateSecret(const std::string& path)
{
    // With O_NOFOLLOW a symbolic link fails with an error other than ENOENT, so it is reported as
    // unreadable instead of being replaced.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
    {
        struct stat st;
        // Tighten a secret file that others could read.
        if (fstat(fd, &st) == 0 && (st.st_mode & 077) != 0)
            fchmod(fd, 0600);
        std::string secret;
        char buf[256];
        ssize_t n;
        // Reading stops once 4096 bytes are held, 16 full buffers, so a huge file cannot fill
        // memory.
        while ((n = ::read(fd, buf, sizeof buf)) > 0 && secret.size() < 4096)
            secret.append(buf, static_cast<size_t>(n));
        const bool readFailed = n < 0;
        ::close(fd);
        OPENSSL_cleanse(buf, sizeof buf);
        // The file is written with a newline after the secret; dropping it gives later runs the
        // same key as the first.
        while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r'))
            secret.pop_back();
        // An empty file falls through to making a new secret. Part of a secret from a failed read
        // is wiped and never used, as it would match no signature.
        if (!secret.empty() && !readFailed)
            return secret;
        OPENSSL_cleanse(secret.data(), secret.size());
        if (readFailed)
            return unreadableSecret(path);
    }
    else if (errno != ENOENT)
    {
        return unreadableSecret(path);
    }

    unsigned char raw[kSecretBytes];
    if (RAND_bytes(raw, sizeof raw) != 1)
        return {};
    static const char hex[] = "0123456789abcdef";
    std::string secret;
    for (unsigned char b : raw)
    {
        // Two digits a byte: 0xA7 becomes "a7", so 32 bytes make 64 characters. The text itself is
        // the HMAC key and is not turned back into bytes.
        secret.push_back(hex[b >> 4]);
        secret.push_back(hex[b & 15]);
    }
    OPENSSL_cleanse(raw, sizeof raw);

    std::string folder = std::filesystem::path(path).parent_path().string();
    // A secret that was not stored is not returned either: values signed with it could not be
    // checked on the next run.
    if ((!folder.empty() && !makeFolders(folder)) || !writeBytes(path, secret + "\n"))
    {
        xt::logPrintf("[ERROR] Could not store the signed store's secret in %s.\n", path.c_str());
        OPENSSL_cleanse(secret.data(), secret.size());
        return {};
    }
    return secret;
}

void SignedStore::setSecret(std::string_view secret)
{
    // The old secret is wiped before assign, which may move to a new buffer and release the old
    // one unwiped.
    OPENSSL_cleanse(m_secret.data(), m_secret.size());
    m_secret.assign(secret);
    EVP_MAC_CTX_free(m_keyedMac);
    m_keyedMac = nullptr;
    // Without a secret m_keyedMac stays null, so sign() returns nothing and every entry becomes
    // invalid below.
    if (!m_secret.empty() && hmacAlgorithm())
    {
        m_keyedMac = EVP_MAC_CTX_new(hmacAlgorithm());
        char digest[] = "SHA256";
        // A size of 0 makes OpenSSL measure the string itself. digest is a writable array because
        // the parameter is not const.
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
        if (m_keyedMac && EVP_MAC_init(m_keyedMac, reinterpret_cast<const unsigned char*>(m_secret.data()),
                                       m_secret.size(), params) != 1)
        {
            EVP_MAC_CTX_free(m_keyedMac);
            m_keyedMac = nullptr;
        }
    }
    // Covers every entry held, loaded or set. Values signed under a different secret turn invalid
    // but stay in the map, so they are still written back.
    for (auto& [key, entry] : m_entries)
    {
        std::string expected = sign(key, entry.kind, entry.bytes);
        entry.valid = !m_secret.empty() && entry.mac.size() == kMacSize &&
                      CRYPTO_memcmp(expected.data(), entry.mac.data(), kMacSize) == 0;
    }
}

std::string SignedStore::sign(std::string_view key, Kind kind, std::string_view bytes) const
{
    if (m_secret.empty() || !hmacAlgorithm())
        return {};
    // Length-prefixed, so no two different (key, value) pairs share a message.
    std::string message;
    // The 9 is two 4-byte lengths and the kind byte: key "ab" with an integer makes 2 + 4 + 9 = 15
    // bytes.
    message.reserve(key.size() + bytes.size() + 9);
    appendU32(message, static_cast<uint32_t>(key.size()));
    message.append(key);
    // The kind is signed too, so an entry whose kind byte was changed in the file fails its check
    // and float bits cannot read back as an integer.
    message.push_back(static_cast<char>(kind));
    appendU32(message, static_cast<uint32_t>(bytes.size()));
    message.append(bytes);

    // One context serves all signatures, and this const method changes its state, so calls on one
    // store must not overlap.
    EVP_MAC_CTX* ctx = m_keyedMac;
    if (!ctx)
        return {};
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t outLen = 0;
    // Initialising without a key starts a new signature under the key given once.
    bool ok =
        EVP_MAC_init(ctx, nullptr, 0, nullptr) == 1 &&
        EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1 &&
        EVP_MAC_final(ctx, out, &outLen, sizeof out) == 1 && outLen == kMacSize;
    // An empty result means failure; callers test for the full size.
    return ok ? std::string(reinterpret_cast<const char*>(out), kMacSize) : std::string();
}

void SignedStore::put(std::string_view key, Kind kind, std::string bytes)
{
    assert(hasSecret() && "the store needs its secret before it is written");
    // The map's transparent comparison lets a string_view be looked up without building a string.
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        it = m_entries.emplace(std::string(key), Entry{}).first;
    Entry& e = it->second;
    e.kind = kind;
    // Signed before the move below, which empties bytes.
    e.mac = sign(key, kind, bytes);
    e.bytes = std::move(bytes);
    // If signing failed, the entry stays but reads as if never set.
    e.valid = e.mac.size() == kMacSize;
    m_dirty = true;
}

void SignedStore::setInteger(std::string_view key, int32_t value)
{
    // The unsigned cast keeps the bit pattern, so -1 is stored as FF FF FF FF and getInteger's
    // cast back restores it.
    put(key, Kind::Integer, encodeU32(static_cast<uint32_t>(value)));
}

void SignedStore::setFloat(std::string_view key, float value)
{
    uint32_t bits;
    // Stores the exact bits: 1.0f is 0x3F800000, written 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    put(key, Kind::Float, encodeU32(bits));
}

void SignedStore::setBool(std::string_view key, bool value)
{
    put(key, Kind::Bool, std::string(1, value ? '\1' : '\0'));
}

void SignedStore::setString(std::string_view key, std::string_view value)
{
    put(key, Kind::String, std::string(value));
}

// A missing key and a failed signature look the same to callers; contains() tells them apart. The
// pointer leads into the map and holds until the entries are cleared.
const SignedStore::Entry* SignedStore::validEntry(std::string_view key) const
{
    auto it = m_entries.find(key);
    if (it == m_entries.end() || !it->second.valid)
        return nullptr;
    return &it->second;
}

namespace
{
uint32_t decodeU32(const std::string& b)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && i < b.size(); ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[i])) << (8 * i);
    return v;
}

float decodeFloat(const std::string& b)
{
    uint32_t bits = decodeU32(b);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
} // namespace

const SignedStore::Entry* SignedStore::numberEntry(std::string_view key, bool* valid) const
{
    const Entry* e = validEntry(key);
    if (e && e->kind == Kind::String)
        e = nullptr;
    // Written on both outcomes, so the number getters pass their pointer on and never touch it
    // themselves.
    if (valid)
        *valid = e != nullptr;
    return e;
}

int32_t SignedStore::getInteger(std::string_view key, bool* valid) const
{
    const Entry* e = numberEntry(key, valid);
    if (!e)
        return 0;
    if (e->kind == Kind::Float)
    {
        // Truncate toward zero, saturating, as a number's integer value does.
        float f = decodeFloat(e->bytes);
        // False only for NaN, which has no integer value.
        if (!(f == f))
            return 0;
        // Converting a float outside the range is undefined, so both ends are cut off first. The
        // constant rounds to 2147483648; the next float below it is 2147483520, which fits. So 3e9
        // gives INT32_MAX and -2.7 gives -2.
        if (f >= 2147483647.0f)
            return INT32_MAX;
        if (f <= -2147483648.0f)
            return INT32_MIN;
        return static_cast<int32_t>(f);
    }
    // The byte is there: setBool writes one, and load() skips a Bool of another size.
    if (e->kind == Kind::Bool)
        return e->bytes[0] != 0 ? 1 : 0;
    return static_cast<int32_t>(decodeU32(e->bytes));
}

float SignedStore::getFloat(std::string_view key, bool* valid) const
{
    const Entry* e = numberEntry(key, valid);
    if (!e)
        return 0.0f;
    if (e->kind == Kind::Float)
        return decodeFloat(e->bytes);
    if (e->kind == Kind::Bool)
        return e->bytes[0] != 0 ? 1.0f : 0.0f;
    // Goes through int32_t so that FF FF FF FF becomes -1.0. Beyond 2^24 a float cannot hold every
    // integer: 16777217 reads as 16777216.
    return static_cast<float>(static_cast<int32_t>(decodeU32(e->bytes)));
}

bool SignedStore::getBool(std::string_view key, bool* valid) const
{
    const Entry* e = numberEntry(key, valid);
    if (!e)
        return false;
    // Compared as a float, not by its bits, so -0.0 is false although its bits are not zero.
    if (e->kind == Kind::Float)
        return decodeFloat(e->bytes) != 0.0f;
    return e->kind == Kind::Bool ? e->bytes[0] != 0 : decodeU32(e->bytes) != 0;
}

std::optional<std::string> SignedStore::getString(std::string_view key, bool* valid) const
{
    const Entry* e = validEntry(key);
    bool ok = e && e->kind == Kind::String;
    if (valid)
        *valid = ok;
    // A stored empty string is returned as "" and valid; only a missing, invalid or non-string
    // entry gives nullopt.
    if (!ok)
        return std::nullopt;
    return e->bytes;
}

// Includes keys whose values are invalid.
std::vector<std::string> SignedStore::keys() const
{
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& kv : m_entries)
        out.push_back(kv.first);
    return out;
}

// Writing the fresh store over a file that did not read would lose it for
// good: it goes aside first, and when it cannot, nothing is written this run.
void SignedStore::keepUnreadableFileAside(const char* why)
{
    int error = 0;
    const std::string aside = keepUnreadableAside(m_path, error);
    if (!aside.empty())
    {
        xt::logPrintf("[ERROR] The signed store file %s is not readable (%s); it is kept as %s and the store "
                      "starts empty.\n",
                      m_path.c_str(), why, aside.c_str());
        return;
    }
    // Until the next load(), synchronize() refuses to write and reports this error.
    m_unreadableInPlace = error;
    xt::logPrintf("[ERROR] The signed store file %s is not readable (%s) and cannot be kept aside (%s); the "
                  "store starts empty and is not written this run.\n",
                  m_path.c_str(), why, std::strerror(error));
}

// File: "ZSKV", format u32, count u32, then per entry: key length u32, key,
// kind u8, value length u32, value, 32-byte signature. Integers little-endian.
bool SignedStore::synchronize()
{
    // Success with nothing to write, even for a store without a file; such a store fails only once
    // something was set.
    if (!m_dirty)
        return true;
    if (m_path.empty())
        return false;
    if (m_unreadableInPlace != 0)
    {
        // Lets the caller report why, as it would after a failed write.
        errno = m_unreadableInPlace;
        return false;
    }
    std::string out(kMagic, 4);
    appendU32(out, kFormat);
    appendU32(out, static_cast<uint32_t>(m_entries.size()));
    // The map is sorted, so equal contents give equal files. Key "ab" with an integer takes 4 + 2
    // + 1 + 4 + 4 + 32 = 47 bytes after the 12-byte header.
    for (const auto& [key, e] : m_entries)
    {
        appendU32(out, static_cast<uint32_t>(key.size()));
        out.append(key);
        out.push_back(static_cast<char>(e.kind));
        appendU32(out, static_cast<uint32_t>(e.bytes.size()));
        out.append(e.bytes);
        // A value that failed its check keeps its old signature, so it stays invalid.
        std::string mac = e.mac;
        // An entry that could not be signed has an empty signature; the padding keeps the next
        // record where load() expects it.
        mac.resize(kMacSize, '\0');
        out.append(mac);
    }
    std::string folder = std::filesystem::path(m_path).parent_path().string();
    bool ok = (folder.empty() || makeFolders(folder)) && writeBytes(m_path, out);
    // A failed write leaves the store dirty, so a later call tries again.
    if (ok)
        m_dirty = false;
    return ok;
}

void SignedStore::load()
{
    // The block belongs to the file read before; this path starts without one.
    m_unreadableInPlace = 0;
    std::string bytes;
    // An empty path, as a memory-only store has, fails to open with ENOENT and leaves the store
    // empty.
    if (const int error = readWholeFile(m_path, bytes); error != 0)
    {
        // None yet is an empty store; a folder in its place is left to fail the write.
        if (error != ENOENT && isRegularFile(m_path))
            keepUnreadableFileAside(std::strerror(error));
        return;
    }
    if (bytes.empty())
        return; // holds nothing to keep
    Cursor c{bytes};
    std::string magic;
    uint32_t format = 0;
    uint32_t count = 0;
    if (!c.take(4, magic) || magic != std::string(kMagic, 4) || !c.u32(format) || format != kFormat ||
        !c.u32(count))
    {
        keepUnreadableFileAside("not a signed store");
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t keyLen = 0;
        uint32_t valueLen = 0;
        std::string key;
        std::string kind;
        Entry e;
        // The operands run left to right in file order, each moving the cursor, so they cannot be
        // rearranged.
        if (!c.u32(keyLen) || !c.take(keyLen, key) || !c.take(1, kind) || !c.u32(valueLen) ||
            !c.take(valueLen, e.bytes) || !c.take(kMacSize, e.mac))
        {
            xt::logPrintf("[ERROR] The signed store file %s is cut short; keeping what was read.\n",
                          m_path.c_str());
            break;
        }
        uint8_t k = static_cast<uint8_t>(kind[0]);
        // Text may have any length, a Bool has 1 byte and the numbers 4. The getters rely on this
        // when they read the bytes.
        size_t expectedSize = k == 4 ? e.bytes.size() : (k == 3 ? 1 : 4);
        // Only this record is skipped: the cursor already stands at the next one.
        if (k < 1 || k > 4 || e.bytes.size() != expectedSize)
            continue;
        e.kind = static_cast<Kind>(k);
        e.valid = false; // checked once the secret is known
        // When a key occurs twice, the later record wins.
        m_entries[key] = std::move(e);
    }
}

} // namespace sys
