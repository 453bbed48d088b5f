// Charset guessing on POSIX systems: ICU's charset detection.
#include "system/charset.h"

#include <unicode/ucsdet.h>

#include <cstdint>
#include <memory>

namespace labeltool {

std::string likelyEncoding(const std::string& bytes, const std::string& declared) {
    // Bytes that are not UTF-8 under a declaration of another encoding are
    // most likely what they say they are.
    if (!declared.empty()) return declared;
    // A guess needs material: a few stray bytes are most often an editor's
    // Windows-1252.
    std::size_t nHigh = 0;
    for (char c : bytes) nHigh += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
    if (nHigh < 20) return "windows-1252";
    UErrorCode err = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, void (*)(UCharsetDetector*)> detector(ucsdet_open(&err), ucsdet_close);
    std::string name;
    if (U_SUCCESS(err)) {
        // Markup says nothing about the encoding of the texts.
        ucsdet_enableInputFilter(detector.get(), 1);
        const int32_t nLength = bytes.size() > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes.size());
        ucsdet_setText(detector.get(), bytes.data(), nLength, &err);
        const UCharsetMatch* pMatch = ucsdet_detect(detector.get(), &err);
        const char* szName = U_SUCCESS(err) && pMatch != nullptr ? ucsdet_getName(pMatch, &err) : nullptr;
        // A guess made on a few bytes is no guess.
        const int32_t nConfidence = U_SUCCESS(err) && pMatch != nullptr ? ucsdet_getConfidence(pMatch, &err) : 0;
        if (U_SUCCESS(err) && szName != nullptr && nConfidence >= 50) name = szName;
    }
    // The bytes are known not to be UTF-8; Latin-1 with the bytes 0x80 to
    // 0x9F in use is Windows-1252.
    if (name.empty() || name.rfind("UTF", 0) == 0) return "windows-1252";
    if (name == "ISO-8859-1") {
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0) return "windows-1252";
        }
    }
    return name;
}

}  // namespace labeltool
