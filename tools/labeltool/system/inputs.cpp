/*
 * Reads named inputs either whole, kept in a map by name, or a piece at a time through a stream.
 * Whole reads go through share, and a failure is kept as an errno value beside the bytes, for the
 * caller to check. stream looks in the same map first, but adds nothing to it, so a file streamed
 * and then asked for by get is read again.
 */
#include "system/inputs.hpp"

#include "document.hpp"
#include "system/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <istream>
#include <iterator>

namespace labeltool {

int readFileBytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    // Cleared first, so that a value left by an earlier call is not reported as this open's
    // failure.
    errno = 0;
    std::FILE* pFile = openFile(path);
    if (pFile == nullptr) return errno != 0 ? errno : ENOENT;
    // Room for the whole file at once, where its size is told, so that a
    // large file is not held twice while its buffer grows. Only a hint: a
    // size that cannot be had, or no room for it, leaves the buffer to grow.
    if (std::fseek(pFile, 0, SEEK_END) == 0) {
        const long nSize = std::ftell(pFile);
        std::rewind(pFile);
        if (nSize > 0 && static_cast<unsigned long>(nSize) < bytes.max_size() / 2) {
            try {
                bytes.reserve(static_cast<std::size_t>(nSize));
            } catch (const std::exception&) {
            }
        }
    }
    errno = 0;
    const int nError = xmultilang::readStreamBytes(pFile, bytes);
    std::fclose(pFile);
    return nError;
}

std::string CInput::failure() const { return std::string("cannot be read: ") + std::strerror(m_nError); }

const CInput& CInputs::get(const std::string& name) { return *share(name); }

std::shared_ptr<const CInput> CInputs::share(const std::string& name) {
    // A failed read stays in the map too: later requests get the same error, with no second try
    // until release.
    const auto [it, bNew] = m_inputs.try_emplace(name);
    if (!bNew) return it->second;
    it->second = std::make_shared<CInput>();
    CInput& input = *it->second;
    input.m_name = name;
    if (name == "-") {
        input.m_bytes.assign(std::istreambuf_iterator<char>(m_in), std::istreambuf_iterator<char>());
        if (m_in.bad()) input.m_nError = EIO;
    } else {
        input.m_nError = readFileBytes(name, input.m_bytes);
    }
    return it->second;
}

// Drops only the map's hold: a reference had from get dangles afterwards unless someone still
// shares the input.
void CInputs::release(const std::string& name) { m_inputs.erase(name); }

CReadBytes readingOf(const std::string& bytes, std::size_t nMaxPiece) {
    // The offset lives in the closure, so a copy of the reader goes on from its own place. With 10
    // bytes and pieces of 4, reads of 8 give 4, 4, 2, then 0.
    return [&bytes, nMaxPiece, nOffset = std::size_t{0}](char* p, std::size_t n) mutable {
        const std::size_t nGiven = bytes.copy(p, n < nMaxPiece ? n : nMaxPiece, nOffset);
        nOffset += nGiven;
        return nGiven;
    };
}

CInputStream CInputs::stream(const std::string& name) {
    CInputStream stream;
    stream.m_input.m_name = name;
    if (const auto it = m_inputs.find(name); it != m_inputs.end()) {
        // Sharing the input keeps its bytes alive for the stream even after release.
        stream.m_pRead = it->second;
        stream.m_input.m_nError = it->second->m_nError;
    } else if (name == "-") {
        stream.m_pIn = &m_in;
    } else {
        errno = 0;
        stream.m_pFile.reset(openFile(name));
        if (stream.m_pFile == nullptr) stream.m_input.m_nError = errno != 0 ? errno : ENOENT;
    }
    return stream;
}

std::size_t CInputStream::read(char* p, std::size_t n) {
    if (m_input.m_nError != 0 || n == 0) return 0;
    if (m_pRead != nullptr) {
        const std::size_t nGiven = m_pRead->m_bytes.copy(p, n, m_nOffset);
        m_nOffset += nGiven;
        return nGiven;
    }
    if (m_pIn != nullptr) {
        m_pIn->read(p, static_cast<std::streamsize>(n));
        const std::size_t nGiven = static_cast<std::size_t>(m_pIn->gcount());
        // Bytes got before a failure are handed over first; the next read gets none and records
        // the error.
        if (nGiven == 0 && m_pIn->bad()) m_input.m_nError = EIO;
        return nGiven;
    }
    errno = 0;
    const std::size_t nGiven = std::fread(p, 1, n, m_pFile.get());
    // A short count alone may be just the end of the file; on an error the partial piece is
    // dropped.
    if (nGiven < n && std::ferror(m_pFile.get())) {
        m_input.m_nError = errno != 0 ? errno : EIO;
        return 0;
    }
    return nGiven;
}

}  // namespace labeltool
