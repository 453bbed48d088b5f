#include "inputs.hpp"

#include "document.hpp"

#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>

namespace labeltool {

std::string CInput::failure() const { return std::string("cannot be read: ") + std::strerror(m_nError); }

const CInput& CInputs::get(const std::string& name) {
    const auto [it, bNew] = m_inputs.try_emplace(name);
    if (!bNew) return it->second;
    CInput& input = it->second;
    input.m_name = name;
    if (name == "-") {
        input.m_bytes.assign(std::istreambuf_iterator<char>(m_in), std::istreambuf_iterator<char>());
        if (m_in.bad()) input.m_nError = EIO;
    } else {
        input.m_nError = xmultilang::readFileBytes(name.c_str(), input.m_bytes);
    }
    return input;
}

}  // namespace labeltool
