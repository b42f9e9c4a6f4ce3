/*
 * Encrypts and decrypts buffers in place by XOR with a keystream drawn from three chained keys.
 * The constructor runs the password through the same step that later takes in the plain bytes, and
 * nothing resets the keys. One object therefore serves one entry: header first, then the data in
 * order.
 */
#include "world/ZipCipher.h"

namespace
{

// The reflected CRC-32 table (polynomial 0xedb88320) the keys are stepped with.
constexpr std::array<uint32_t, 256> makeCrcTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n)
    {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

uint32_t crcStep(uint32_t crc, uint8_t b)
{
    return kCrcTable[(crc ^ b) & 0xff] ^ (crc >> 8);
}

} // namespace

ZipCipher::ZipCipher(std::string_view password) : m_keys{305419896u, 591751049u, 878082192u}
{
    for (const char c : password)
        update(static_cast<uint8_t>(c));
}

uint8_t ZipCipher::streamByte() const
{
    // Setting bit 1 keeps t above zero, and the 16-bit mask keeps the product within 32 bits.
    const uint32_t t = (m_keys[2] | 2u) & 0xffffu;
    return static_cast<uint8_t>((t * (t ^ 1u)) >> 8);
}

void ZipCipher::update(uint8_t plain)
{
    m_keys[0] = crcStep(m_keys[0], plain);
    // The second and third keys take in the new value of the key before them, so the order of
    // these lines matters.
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xffu)) * 134775813u + 1u;
    m_keys[2] = crcStep(m_keys[2], static_cast<uint8_t>(m_keys[1] >> 24));
}

void ZipCipher::encrypt(uint8_t* data, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        // The keys are stepped with the plain byte, which the XOR is about to overwrite.
        const uint8_t plain = data[i];
        data[i] = plain ^ streamByte();
        update(plain);
    }
}

void ZipCipher::decrypt(uint8_t* data, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        data[i] ^= streamByte();
        update(data[i]);
    }
}

std::array<uint8_t, ZipCipher::kHeaderSize>
ZipCipher::encryptHeader(const std::array<uint8_t, kHeaderSize - 1>& random, uint8_t checkByte)
{
    std::array<uint8_t, kHeaderSize> h{};
    for (size_t i = 0; i + 1 < kHeaderSize; ++i)
        h[i] = random[i];
    h[kHeaderSize - 1] = checkByte;
    encrypt(h.data(), h.size());
    return h;
}

// The header is a copy, so the caller's bytes stay encrypted while the keys move on to the entry's
// data.
bool ZipCipher::decryptHeader(std::array<uint8_t, kHeaderSize> header, uint8_t checkByte)
{
    decrypt(header.data(), header.size());
    return header[kHeaderSize - 1] == checkByte;
}
