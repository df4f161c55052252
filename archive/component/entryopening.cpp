/*
 * Opens an archive entry for reading through libzip. Plain entries are opened directly. Encrypted
 * ones go through openEncrypted, which tries the remembered password first and then asks through
 * the password callback up to three times. Each failure is reported through warn with a result
 * code and yields an empty EntryFile.
 */
#include "archive/component/extraction.h"

#include <string>

namespace quillbrook::unzip {

namespace {
constexpr int passwordAttempts = 3;
} // namespace

EntryFile ExtractionRun::openEntry(zip_uint64_t index, const zip_stat_t& entry) {
    if (entry.encryption_method != ZIP_EM_NONE)
        return openEncrypted(index, entry);
    EntryFile file(zip_fopen_index(archive_.get(), index, 0));
    if (!file)
        warn(std::string("error: ") + entry.name + ": " + zip_strerror(archive_.get()),
             ResultEntryError);
    return file;
}

// The password that opened an entry is tried first on the next one: an archive
// is nearly always encrypted with one password, asked for once.
EntryFile ExtractionRun::openEncrypted(zip_uint64_t index, const zip_stat_t& entry) {
    zip_t* archive = archive_.get();
    if (zip_encryption_method_supported(entry.encryption_method, 0) == 0) {
        warn(std::string("skipping: ") + entry.name + "  (unsupported encryption)",
             ResultEntryError);
        return {};
    }
    if (!password_.empty()) {
        // A remembered password that fails here falls through to asking.
        if (EntryFile file{zip_fopen_index_encrypted(archive, index, 0, password_.c_str())})
            return file;
    }
    const char* prompt = "Enter password: ";
    for (int attempt = 0; attempt < passwordAttempts; ++attempt) {
        char buffer[passwordBufferSize] = {};
        // Any non-zero answer from the callback stops the asking and leads to the refusal warning
        // below.
        if (callbacks_.password(buffer, passwordBufferSize, prompt, entry.name) != 0)
            break;
        // The last byte is forced to end the text, so a callback that filled the whole buffer
        // still gives a terminated string.
        buffer[passwordBufferSize - 1] = '\0';
        if (EntryFile file{zip_fopen_index_encrypted(archive, index, 0, buffer)}) {
            password_ = buffer;
            return file;
        }
        // Only a wrong password asks again; any other libzip error ends with this entry skipped.
        if (zip_error_code_zip(zip_get_error(archive)) != ZIP_ER_WRONGPASSWD) {
            warn(std::string("error: ") + entry.name + ": " + zip_strerror(archive),
                 ResultEntryError);
            return {};
        }
        prompt = "Wrong password, enter it again: ";
    }
    // Reached after three wrong passwords or once the callback stops the asking.
    warn(std::string("skipping: ") + entry.name + "  (no right password given)",
         ResultPasswordRefused);
    return {};
}

} // namespace quillbrook::unzip
