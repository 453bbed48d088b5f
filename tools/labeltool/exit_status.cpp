/*
 * Reports a failure on the given stream and hands back its exit code, so a command can return the
 * call itself.
 */
#include "exit_status.hpp"

#include "system/inputs.hpp"

#include <ostream>

namespace labeltool {

int fail(std::ostream& err, const std::string& message, int nCode) {
    err << "labeltool: " << message << "\n";
    return nCode;
}

int failUnreadable(std::ostream& err, const CInput& input) {
    return fail(err, input.m_name + ": " + input.failure(), kExitUnreadable);
}

}  // namespace labeltool
