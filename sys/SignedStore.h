#pragma once
// A small key-value store whose every value carries an HMAC-SHA256 made with
// the store's secret. Values live in memory until `synchronize` writes them,
// all at once, to one file (temporary file and rename, so a failed write never
// leaves a truncated store). A value whose signature does not match reads back
// as invalid, with the zero value of its kind.
//
// The secret is this installation's own: `loadOrCreateSecret` generates it on
// the first run into a file only its owner can read. It is never logged.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct evp_mac_ctx_st; // OpenSSL's EVP_MAC_CTX

namespace sys
{

class SignedStore
{
  public:
    // The store kept in `path`; what is there is read now (a missing file is an
    // empty store; one that does not read is moved aside to
    // "<path>.unreadable", and the store starts empty). Values read before
    // `setSecret` are all invalid.
    explicit SignedStore(std::string path);
    ~SignedStore();
    SignedStore(const SignedStore&) = delete;
    SignedStore& operator=(const SignedStore&) = delete;

    // The process-wide store, "user_defaults.kv" in the settings folder of
    // sys::dataFolders() (in memory only when there is none). When that folder
    // has changed since the last call, the store is the new folder's, read
    // afresh and without a secret.
    static SignedStore& standard();

    // Reads the secret kept at `path`, or, when there is no file there (or an
    // empty one), makes a new random one (mode 0600, folders created as
    // needed). Empty when neither works; a file that is there but cannot be
    // read is left as it is.
    static std::string loadOrCreateSecret(const std::string& path);

    // Gives the store its secret; values already loaded are checked with it.
    void setSecret(std::string_view secret);
    bool hasSecret() const { return !m_secret.empty(); }

    void setInteger(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void setBool(std::string_view key, bool value);
    void setString(std::string_view key, std::string_view value);

    // A key never set, or one whose signature fails, reads as 0, 0.0, false or
    // no string, with `valid` false. Numbers convert between the three number
    // kinds; a string is only read back as a string.
    int32_t getInteger(std::string_view key, bool* valid = nullptr) const;
    float getFloat(std::string_view key, bool* valid = nullptr) const;
    bool getBool(std::string_view key, bool* valid = nullptr) const;
    std::optional<std::string> getString(std::string_view key, bool* valid = nullptr) const;

    // Every key held, in key order.
    std::vector<std::string> keys() const;
    // Whether the key is held at all, whatever its signature.
    bool contains(std::string_view key) const { return m_entries.find(key) != m_entries.end(); }

    // Writes the store to its file when something changed; false when the
    // write failed (the old file is then left as it was), it has no file, or
    // its file did not read and could not be moved aside.
    bool synchronize();
    // Whether something changed since the file was last written.
    bool changed() const { return m_dirty; }

    const std::string& path() const { return m_path; }

  private:
    enum class Kind : uint8_t
    {
        Integer = 1,
        Float = 2,
        Bool = 3,
        String = 4,
    };

    struct Entry
    {
        Kind kind = Kind::Integer;
        std::string bytes; // the value's encoding (4 bytes LE, 1 byte, or the text)
        std::string mac;   // 32 bytes
        bool valid = false;
    };

    void put(std::string_view key, Kind kind, std::string bytes);
    const Entry* validEntry(std::string_view key) const;
    const Entry* numberEntry(std::string_view key, bool* valid) const;
    std::string sign(std::string_view key, Kind kind, std::string_view bytes) const;
    void load();
    void keepUnreadableFileAside(const char* why);

    std::string m_path;
    std::string m_secret;
    // The HMAC keyed with the secret once and restarted for each signature,
    // so a store of thousands of values is signed in milliseconds.
    ::evp_mac_ctx_st* m_keyedMac = nullptr;
    std::map<std::string, Entry, std::less<>> m_entries;
    bool m_dirty = false;
    // Why a file that did not read could not be moved aside (an errno), so
    // it is not written over; 0 when there is none.
    int m_unreadableInPlace = 0;
};

} // namespace sys
