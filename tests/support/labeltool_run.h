// labeltool run in-process, as its tests drive it.
#ifndef XMULTILANG_LABELTOOL_RUN_H
#define XMULTILANG_LABELTOOL_RUN_H

#include "labeltool.hpp"
#include "test_support.h"

#include <sstream>
#include <string>
#include <vector>

namespace xmltest {

struct CRun {
    int m_nCode = 0;
    std::string m_out;
    std::string m_err;
    std::string m_debug;   // what reached the debug output channel meanwhile
};

// Runs labeltool with the given arguments and standard input.
inline CRun runTool(std::vector<std::string> args, bool bColour = false, const std::string& stdinBytes = "") {
    args.insert(args.begin(), "labeltool");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::istringstream in(stdinBytes);
    std::ostringstream out;
    std::ostringstream err;
    CRun run;
    CDebugCapture capture;
    run.m_nCode = labeltool::run(static_cast<int>(argv.size()), argv.data(), in, out, err, bColour);
    run.m_out = out.str();
    run.m_err = err.str();
    run.m_debug = capture.text();
    return run;
}

}  // namespace xmltest

#endif
