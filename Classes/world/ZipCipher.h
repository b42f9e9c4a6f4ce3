#pragma once
// The traditional ZIP encryption ("ZipCrypto" of the PKWARE application note,
// section 6.1): three 32-bit keys stepped by every plain byte. Level packages
// use it because every standard unzip tool can open it. It only keeps casual
// readers out; the password is shared by every copy of the game.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class ZipCipher
{
  public:
    // Bytes of the header in front of every encrypted entry.
    static constexpr size_t kHeaderSize = 12;

    explicit ZipCipher(std::string_view password);

    void encrypt(uint8_t* data, size_t n);
    void decrypt(uint8_t* data, size_t n);

    // The encrypted header of an entry: eleven random bytes and the check
    // byte (the entry's CRC-32 >> 24, or the DOS time >> 8 when its sizes
    // follow the data).
    std::array<uint8_t, kHeaderSize> encryptHeader(const std::array<uint8_t, kHeaderSize - 1>& random,
                                                   uint8_t checkByte);
    // Decrypts the header; true when its last byte is the check byte. One
    // wrong password in 256 passes this test, so readers check the CRC too.
    bool decryptHeader(std::array<uint8_t, kHeaderSize> header, uint8_t checkByte);

  private:
    uint8_t streamByte() const;
    void update(uint8_t plain);

    uint32_t m_keys[3];
};
