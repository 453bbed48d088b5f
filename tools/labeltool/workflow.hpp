// The translation workflow: starting a translation (init), bringing it up to
// date with its base (merge), comparing and measuring it (diff, stats),
// exchanging it with translation tools (export, import) and
// pseudo-translating a base (pseudo).
#ifndef LABELTOOL_WORKFLOW_HPP
#define LABELTOOL_WORKFLOW_HPP

#include "label_file.hpp"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace labeltool {

// Where a translation's label stands against its base, from the most to the
// least urgent. kIdentical: the base's text, neither marked new nor final.
enum class EStatus { kMissing, kEmpty, kStale, kNew, kIdentical, kTranslated, kFinal };

// pTranslation null: the label is missing. A label is stale when it is
// marked as needing review or the base text it records is no longer the
// base's.
EStatus labelStatus(const CLabel& base, const CLabel* pTranslation);

// The pseudo-translation of one text: letters accented, '~' added up to
// nRatioPercent of its length, in brackets; at most kHostUnits units, and an
// empty text stays empty.
std::u16string pseudoText(const std::u16string& text, unsigned nRatioPercent);

// The workflow's commands on the command line.
class CWorkflowCommands {
public:
    explicit CWorkflowCommands(CLI::App& app);
    ~CWorkflowCommands();
    CWorkflowCommands(const CWorkflowCommands&) = delete;
    CWorkflowCommands& operator=(const CWorkflowCommands&) = delete;

    // Runs the command that was given; -1 when none of these was.
    int run(CInputs& inputs, std::ostream& out, std::ostream& err) const;

private:
    struct COptions;
    std::unique_ptr<COptions> m_p;
};

// export and import (exchange.cpp).
int exportTranslation(CInputs& inputs, const std::string& base, const std::string& translation, const std::string& format,
                      const std::string& output, std::ostream& out, std::ostream& err);
int importTranslation(CInputs& inputs, const std::string& translation, const std::string& input, const std::string& output,
                      std::ostream& out, std::ostream& err);

}  // namespace labeltool

#endif
