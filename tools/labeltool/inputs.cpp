#include "inputs.hpp"

#include "document.hpp"
#include "paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <istream>
#include <iterator>

namespace labeltool {

int readFileBytes(const std::string& path, std::string& bytes) {
    bytes.clear();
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

void CInputs::release(const std::string& name) { m_inputs.erase(name); }

}  // namespace labeltool
